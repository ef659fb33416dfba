// The tokenizer's cutting loop, for callers that need it on a text that is
// already normalised (Preprocess is not applied again: it is not idempotent,
// a full-width quote turns into a delimiter).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "expr/token.h"

namespace lt {

// Appends the tokens of `text`, taken as it is, to `tokens` (passed in
// empty); at least one. With `starts`, element k receives the byte offset in
// `text` where the text of token k begins (the content of a string literal,
// the first byte of a number, name or operator; for an empty value the
// offset of the byte that produced it).
void CutTokens(std::string_view text, TokenList& tokens, std::vector<std::size_t>* starts = nullptr);

}  // namespace lt
