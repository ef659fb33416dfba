#!/usr/bin/env python3
"""Writes a fixed batch of plan-cli requests (JSON Lines) to standard output:
every batch op (eval, normalize, tokens, digits, number, report, stats, score)
over a seeded random spread of inputs - whole and fractional numbers, powers
of ten far out both ways, division and remainder, comparisons, texts in GBK,
full-width digits, bad requests - so two builds of plan-cli can be compared
byte for byte on the same input (scripts/windows/plan_cli_parity.sh)."""
import json
import random
import sys

rng = random.Random(20240817)


def hx(text):
    data = text.encode("gb18030") if isinstance(text, str) else text
    return data.hex()


def number():
    kind = rng.randrange(9)
    if kind == 0:
        return str(rng.randrange(0, 100000))
    if kind == 1:
        return str(rng.randrange(0, 10 ** rng.randrange(1, 19)))
    if kind == 2:
        return f"{rng.uniform(0, 1000):.{rng.randrange(1, 9)}f}"
    if kind == 3:
        return f"{rng.randrange(1, 99)}e{rng.choice('+-')}{rng.randrange(0, 320):03d}"
    if kind == 4:
        return f"0.{rng.randrange(0, 10 ** 6):06d}"
    if kind == 5:
        return f"{rng.randrange(1, 9)}.{rng.randrange(0, 99)}E{rng.randrange(-30, 30)}"
    if kind == 6:
        return rng.choice(["0", "1", "-0", "3", "7", "9", "10", "100", "1e308", "1e-308", "4.9e-324"])
    if kind == 7:
        return "".join(chr(0xFF10 + int(d)) for d in str(rng.randrange(0, 1000)))
    return str(rng.randrange(-1000, 1000))


OPERATORS = ["+", "-", "*", "/", "\\", "%", "$", "<", ">", "<=", ">=", "==", "!=", "?=", "&&", "||"]


def expression(depth=0, letters=False):
    if depth > 3 or rng.random() < 0.3:
        if letters and rng.random() < 0.5:
            return "".join(rng.choice("ABCDE0123456789") for _ in range(rng.randrange(1, 5)))
        return number()
    left = expression(depth + 1, letters)
    right = expression(depth + 1, letters)
    shape = rng.randrange(4)
    if shape == 0:
        return f"({left}{rng.choice(OPERATORS)}{right})"
    if shape == 1:
        return f"{left}{rng.choice(OPERATORS)}{right}"
    if shape == 2:
        return f"!-{left}" if rng.random() < 0.5 else f"!({left})"
    return f"{left}{rng.choice(OPERATORS)}{right}{rng.choice(OPERATORS)}{number()}"


def history(rows):
    out = []
    for i in range(rows):
        issue = f"20240101-{1000 + rows - i:04d}"
        code = "".join(rng.choice("0123456789") for _ in range(5))
        out.append([hx(issue), hx(code)])
    return out


TYPES = {
    "定位": ["个位", "十位", "百位", "千位", "万位"],
    "二码": ["后二", "百十位", "千百位", "前二"],
    "三码": ["后三", "中三", "前三"],
    "四码": ["后四", "前四"],
    "五码": ["五星"],
}


def walk_fields(rows):
    plan_type = rng.choice(list(TYPES))
    return {
        "periods": hx(str(rng.randrange(1, 6))),
        "count": hx(str(rng.randrange(1, 9))),
        "formula": hx(expression(1, letters=True)),
        "plan_type": hx(plan_type),
        "position": hx(rng.choice(TYPES[plan_type])),
    }


def run_request(op):
    rows = rng.randrange(5, 80)
    hist = history(rows)
    items = [hx("最近20期"), hx("最近40期"), hx("最近60期")] + [row[0] for row in hist]
    request = {"op": op, "history": hist, "start_items": items,
               "start_index": rng.randrange(-1, len(items) + 2)}
    request.update(walk_fields(rows))
    if op == "report":
        request.update({
            "signature": hx("岚栖"), "right_marker": hx("对"), "wrong_marker": hx("错"),
            "pending_marker": hx("准备..."), "lines_shown": hx(str(rng.randrange(0, 30))),
            "remark": hx("计划供参考。"), "lottery": hx("分分彩"), "issue_label": hx("20240101-1000"),
        })
    return request


def score_request():
    rows = rng.randrange(5, 120)
    request = {"op": "score", "history": history(rows), "start_index": rng.randrange(0, rows + 3)}
    request.update(walk_fields(rows))
    return request


def main():
    lines = []
    for _ in range(1500):
        lines.append({"op": "eval", "text": hx(expression())})
    for _ in range(300):
        lines.append({"op": "number", "text": hx(number())})
    for _ in range(200):
        text = expression()
        lines.append({"op": rng.choice(["normalize", "tokens"]), "text": hx(text)})
    for _ in range(500):
        draw = "".join(rng.choice("0123456789") for _ in range(5))
        lines.append({"op": "digits", "formula": hx(expression(1, letters=True)), "draw": hx(draw),
                      "count": rng.randrange(0, 11)})
    for _ in range(120):
        lines.append(run_request("report"))
    for _ in range(120):
        lines.append(run_request("stats"))
    for _ in range(200):
        lines.append(score_request())
    rng.shuffle(lines)
    out = sys.stdout.buffer
    for line in lines:
        out.write(json.dumps(line, ensure_ascii=True, separators=(",", ":")).encode() + b"\n")
    # Bad requests: each answers an error and the batch goes on.
    for bad in [b"not json", b"", b"[1,2]", b'{"op":"launch"}', b'{"op":"eval","text":"3"}',
                b'{"op":"digits","formula":"41","draw":"31","count":1e12}', b'{"op":"eval","text":"322a2d33"}']:
        out.write(bad + b"\n")


main()
