// The status a quit request leaves for the program's exit: the first request wins, except
// that a lost connection to the window system replaces a lost window (a killed client
// often sees a refused request on its destroyed window before the connection closes).

#include <gtest/gtest.h>

#include <vector>

#include "core/internal/QuitRequest.h"

namespace {

struct QuitCase {
  const char *name;
  std::vector<int> requests;
  int status;
};

TEST(QuitRequest, TheFirstRequestWinsExceptALostConnectionAfterALostWindow) {
  using namespace kx;
  const QuitCase cases[] = {
      {"none", {}, -1},
      {"one", {EXIT_STATUS_WINDOW_LOST}, EXIT_STATUS_WINDOW_LOST},
      {"window then connection",
       {EXIT_STATUS_WINDOW_LOST, EXIT_STATUS_DISPLAY_LOST},
       EXIT_STATUS_DISPLAY_LOST},
      {"connection then window",
       {EXIT_STATUS_DISPLAY_LOST, EXIT_STATUS_WINDOW_LOST},
       EXIT_STATUS_DISPLAY_LOST},
      {"signal then connection", {EXIT_STATUS_SIGNAL_BASE + 15, EXIT_STATUS_DISPLAY_LOST}, 143},
      {"window then signal", {EXIT_STATUS_WINDOW_LOST, EXIT_STATUS_SIGNAL_BASE + 2}, 3},
      {"normal then connection", {EXIT_STATUS_NORMAL, EXIT_STATUS_DISPLAY_LOST}, 0},
  };
  for (const QuitCase &c : cases) {
    SCOPED_TRACE(c.name);
    clearQuitRequest();
    for (int status : c.requests) requestQuit(status);
    EXPECT_EQ(pendingQuit(), c.status);
  }
  clearQuitRequest();
}

}  // namespace
