// What the figures tests count of the list's figures: the requests made to
// the worker and the answers shown.
#pragma once

#include <cstdint>

#include "app/ui/search/search_list_figures.h"

namespace lt::ui {

class SearchListFiguresTestPeer {
 public:
  static std::uint64_t Requests(const SearchListFigures& figures) { return figures.requests_; }
  static std::uint64_t AnswersShown(const SearchListFigures& figures) { return figures.answers_shown_; }
};

}  // namespace lt::ui
