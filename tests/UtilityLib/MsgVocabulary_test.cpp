/*
 * Checks the four message word tables that other modules index directly: their sizes, first and
 * last words, and the words at fixed positions. It also checks that stopping the vocabulary
 * empties the tables and frees their storage, and that starting it fills them again. The last test
 * expects the tables to be filled before it runs, and it leaves them filled.
 */
#include "UtilityLib/MsgVocabulary.h"

#include "Runtime/SysFormat.h"

#include <gtest/gtest.h>

// The library is started around these tests (QkTestMain).

TEST(MsgVocabulary, TablesHoldEveryWordInIndexOrder) {
  // Table is a reference, so each case reads the global vector itself rather than a copy of it.
  struct Case {
    const std::vector<String>& Table;
    int32_t Count;
    const char16_t* First;
    const char16_t* Last;
  };
  const Case Cases[] = {
      {MsgVerbs, 82, u"Open", u"Get"},
      {MsgNouns, 109, u"File", u"Report"},
      {MsgAdjectives, 41, u"New", u"Horizontal"},
      {MsgAdverbs, 21, u"Please", u"At Least"},
  };
  for (const Case& C : Cases) {
    // ASSERT is used rather than EXPECT, so a size mismatch ends the test before front() and
    // back() are read on a table that may be empty.
    ASSERT_EQ(int32_t(C.Table.size()), C.Count);
    EXPECT_EQ(C.Table.front(), C.First);
    EXPECT_EQ(C.Table.back(), C.Last);
    for (const String& Word : C.Table) EXPECT_FALSE(Word.empty());
  }
}

TEST(MsgVocabulary, WordsOtherModulesComposeSitAtTheirIndexes) {
  // The words are joined the way callers build phrases: a verb and a noun with one space between
  // them.
  EXPECT_EQ(Format(u"%s %s", {MsgVerbs[0], MsgNouns[0]}), u"Open File");
  EXPECT_EQ(MsgVerbs[8], u"Select");
  EXPECT_EQ(MsgVerbs[29], u"Convert To");
  EXPECT_EQ(MsgVerbs[41], u"Compressing");
  EXPECT_EQ(MsgVerbs[54], u"Seperate");
  EXPECT_EQ(MsgNouns[14], u"Directory");
  EXPECT_EQ(MsgNouns[23], u"Threashold");
  EXPECT_EQ(MsgNouns[62], u"4-Wire");
  EXPECT_EQ(MsgAdjectives[12], u"Current");
  EXPECT_EQ(MsgAdjectives[19], u"No more");
  EXPECT_EQ(MsgAdverbs[9], u"Or");
  EXPECT_EQ(MsgAdverbs[17], u"by");
}

TEST(MsgVocabulary, ShutDownEmptiesTheTablesAndStartUpRefillsThem) {
  StopMsgVocabulary();
  EXPECT_TRUE(MsgVerbs.empty());
  EXPECT_TRUE(MsgAdverbs.empty());
  // A capacity of zero shows that the storage was released, not only cleared.
  EXPECT_EQ(MsgNouns.capacity(), 0u);
  // The library stays started for the rest of the test program, so the tables must be filled again
  // here.
  StartMsgVocabulary();
  EXPECT_EQ(MsgNouns.size(), 109u);
}
