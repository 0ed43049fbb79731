/*
 * Tests TIdMIMEBoundary in two roles. ExtractBoundary reads the boundary parameter of a
 * Content-Type value and upper-cases it. An instance is a stack of the boundaries of nested
 * multipart parts, innermost on top. Pushes of an empty boundary or a repeat of the top are
 * ignored, and pushes past the limits from IdBudget.h are refused. DepthOf and LongestBoundary
 * follow pushes and pops, and popping an empty stack raises EListError.
 */
#include "message/IdMIMEBoundary.h"

#include <gtest/gtest.h>

#include <string>

#include "headers/IdBudget.h"
#include "headers/IdException.h"

namespace {

TEST(IdMIMEBoundary, ExtractBoundary) {
  // A quoted value ends at its closing quote or at the end of the text. An unquoted value ends at
  // ";" or a blank. Only a parameter named exactly "boundary" counts, a ";" inside quotes does not
  // end a parameter, and blanks around "=" are allowed.
  struct Case { const char* name; const char* contentType; const char* boundary; } cases[] = {
      {"quoted", "multipart/mixed; boundary=\"xyz-1\"", "XYZ-1"},
      {"quoted, more parameters", "multipart/mixed; boundary=\"a b\"; charset=x", "A B"},
      {"no closing quote", "multipart/mixed; boundary=\"open", "OPEN"},
      {"unquoted ends at ;", "multipart/signed; boundary=abc; protocol=\"application/pgp-signature\"", "ABC"},
      {"unquoted ends at a blank", "multipart/mixed; boundary=abc (comment)", "ABC"},
      {"another parameter ending in boundary", "multipart/mixed; x-boundary=no; boundary=yes", "YES"},
      {"a quoted ; does not end the type", "multipart/mixed; x=\"a;boundary=no\"; boundary=yes", "YES"},
      {"name in capitals", "multipart/mixed; BOUNDARY=q", "Q"},
      {"none", "text/plain; charset=big5", ""},
      {"empty", "", ""},
      {"blanks around =", "multipart/mixed; boundary = x", "X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TIdMIMEBoundary::ExtractBoundary(c.contentType), c.boundary);
  }
}

TEST(IdMIMEBoundary, StackKeepsTheInnermostOnTop) {
  TIdMIMEBoundary stack;
  EXPECT_EQ(stack.CurrentBoundary(), "");
  stack.PushBoundary("");
  EXPECT_EQ(stack.Count(), 0);
  stack.PushBoundary("OUTER");
  // The top is compared without regard to letter case, so this push is ignored.
  stack.PushBoundary("outer");  // the same as the top, without regard to case
  EXPECT_EQ(stack.Count(), 1);
  stack.PushBoundary("INNER");
  stack.PushBoundary("");
  EXPECT_EQ(stack.Count(), 2);
  EXPECT_EQ(stack.CurrentBoundary(), "INNER");
  // Only the top is compared, so OUTER is pushed a second time and the count becomes 3.
  stack.PushBoundary("OUTER");  // only the top is compared
  EXPECT_EQ(stack.Count(), 3);
  stack.PopBoundary();
  stack.PopBoundary();
  EXPECT_EQ(stack.CurrentBoundary(), "OUTER");
  stack.ClearBoundaries();
  EXPECT_EQ(stack.Count(), 0);
}

TEST(IdMIMEBoundary, DepthAndLongestFollowPushAndPop) {
  TIdMIMEBoundary stack;
  EXPECT_EQ(stack.DepthOf("A"), -1);
  EXPECT_EQ(stack.LongestBoundary(), 0u);
  stack.PushBoundary("OUTER-LONGEST");
  stack.PushBoundary("a");  // letter case is ignored
  stack.PushBoundary("MID");
  stack.PushBoundary("A");
  // DepthOf counts from the top, so 0 is the innermost entry, and it returns the innermost of
  // equal entries. It matches whole boundaries only and returns -1 when none match.
  EXPECT_EQ(stack.DepthOf("a"), 0) << "the innermost of two equal boundaries";
  EXPECT_EQ(stack.DepthOf("mid"), 1);
  EXPECT_EQ(stack.DepthOf("outer-longest"), 3);
  EXPECT_EQ(stack.DepthOf("OUTER"), -1);
  // 13 is the length of "OUTER-LONGEST", the longest entry still on the stack.
  EXPECT_EQ(stack.LongestBoundary(), 13u);
  stack.PopBoundary();
  EXPECT_EQ(stack.DepthOf("A"), 1);
  stack.PopBoundary();
  stack.PopBoundary();
  stack.PopBoundary();
  EXPECT_EQ(stack.DepthOf("A"), -1);
  EXPECT_EQ(stack.LongestBoundary(), 0u);
  stack.PushBoundary("X");
  stack.ClearBoundaries();
  EXPECT_EQ(stack.DepthOf("X"), -1);
  EXPECT_EQ(stack.LongestBoundary(), 0u);
}

// A boundary longer than kMaxBoundaryBytes, and a level past kMaxPartDepth,
// are refused: they delimit nothing.
TEST(IdMIMEBoundary, PushStopsAtTheLimits) {
  TIdMIMEBoundary stack;
  // A refused push returns false and leaves the stack unchanged.
  EXPECT_FALSE(stack.PushBoundary(std::string(kMaxBoundaryBytes + 1, 'B')));
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_TRUE(stack.PushBoundary(std::string(kMaxBoundaryBytes, 'B')));
  // The first push plus levels 1 to kMaxPartDepth - 1 fill the stack to exactly kMaxPartDepth.
  for (int level = 1; level < kMaxPartDepth; ++level) EXPECT_TRUE(stack.PushBoundary("L" + std::to_string(level)));
  EXPECT_EQ(stack.Count(), kMaxPartDepth);
  EXPECT_FALSE(stack.PushBoundary("ONE-MORE"));
  EXPECT_EQ(stack.CurrentBoundary(), "L" + std::to_string(kMaxPartDepth - 1));
  stack.PopBoundary();
  EXPECT_TRUE(stack.PushBoundary("ONE-MORE")) << "a level closed makes room";
}

TEST(IdMIMEBoundary, PopOnEmptyStackRaisesListError) {
  TIdMIMEBoundary stack;
  try {
    stack.PopBoundary();
    FAIL() << "no exception";
  } catch (const EListError& e) {
    // The message names index 0, the index an empty stack cannot supply.
    EXPECT_EQ(e.Message(), "List index out of bounds (0)");
  }
  EXPECT_EQ(stack.Count(), 0);
}

}  // namespace
