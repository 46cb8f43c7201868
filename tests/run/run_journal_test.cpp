/*
 * Writes journals record by record, reads them back and compares the state, and compares some of
 * the bytes as well. The first test builds one journal with a finished pair, a pair left open and
 * a pair in progress, then adds different damaged endings to the same bytes: reading must ignore
 * the damage and reopening must remove it. The second test pins the text of the options record
 * with and without the formula guard, and the end of the selection key. No result file is present,
 * so the sizes are just numbers given to the journal.
 */
#include <gtest/gtest.h>

#include "harvest/run_journal.h"
#include "harvest/harvest_test_support.h"

namespace korvel {
namespace {

using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;
using korvel::testing::WriteBytes;

TEST(RunJournalTest, ReadsUpToTheLastCompleteRecord) {
  ScratchDir scratch;
  const auto path = scratch / "out.csv.krvjob";
  RunOptions options;
  options.no_duplicates = true;
  options.skip_known = {"/data/5月.csv", "/data/april.csv"};  // earlier result files, absolute
  {
    RunJournal journal;
    // The key holds spaces and a newline, and the category has a space and bytes outside ASCII:
    // what would break a line of fields parted by spaces if it were stored as it is.
    ASSERT_FALSE(journal.Create(path, "key with spaces\n", "http://127.0.0.1/", options, {{1, "\x88\xf9", "a b", "ramen"}}));
    ASSERT_FALSE(journal.WorkList({{"13101", "\x93\x8c"}, {"13102", "x"}}, 147));
    ASSERT_FALSE(journal.PairStarted(0));
    ASSERT_FALSE(journal.RowWritten(300, "http://h/spot/1/"));
    ASSERT_FALSE(journal.PairDone(0));
    ASSERT_FALSE(journal.PairStarted(1));
    ASSERT_FALSE(journal.RowWritten(420, "http://h/spot/2/"));
    // Pair 1 lost a page: it stays open while the run goes on to pair 2.
    ASSERT_FALSE(journal.PairStarted(2));
    ASSERT_FALSE(journal.RowWritten(540, "http://h/spot/3/"));
  }
  const std::string complete = ReadBytes(path);
  // Kept as absolute paths (on Windows with the drive in front).
  std::vector<std::filesystem::path> known;
  for (const auto& file : options.skip_known) known.push_back(std::filesystem::absolute(file));
  struct Case {
    const char* name;
    std::string tail;
  };
  // The cut-off record would parse, but it has no newline and so does not count; had it been
  // believed, the result size would be 500 instead of 540. The garbage record is a whole line
  // whose size is not a number.
  const Case cases[] = {{"intact", ""}, {"cut-off record", "R 500 x6869"}, {"garbage record", "R zz\n"}};
  for (const auto& c : cases) {
    // Starts again from the complete bytes, because the previous turn appended a record at the
    // end.
    WriteBytes(path, complete + c.tail);
    const auto state = ReadJournal(path);
    ASSERT_TRUE(state) << c.name;
    EXPECT_EQ(state->selection_key, "key with spaces\n");
    EXPECT_TRUE(state->options.no_duplicates);
    EXPECT_EQ(state->options.skip_known, known);
    ASSERT_EQ(state->categories.size(), 1u);
    EXPECT_EQ(state->categories[0].parent_text, "\x88\xf9");
    EXPECT_EQ(state->work_list, (std::vector<WorkItem>{{"13101", "\x93\x8c"}, {"13102", "x"}}));
    EXPECT_EQ(state->header_size, 147);
    EXPECT_EQ(state->completed_pairs, (std::set<int>{0}));
    // The pair started last. Pair 1 was started earlier and never finished, so it appears only
    // among the open pairs.
    EXPECT_EQ(state->pair_in_progress, 2) << c.name;
    // The row of pair 0 is gone from here because that pair is done; the open pairs keep their
    // addresses so that a resume can pass over them.
    EXPECT_EQ(state->rows_of_open_pairs, (std::map<int, std::vector<std::string>>{{1, {"http://h/spot/2/"}},
                                                                                  {2, {"http://h/spot/3/"}}}))
        << c.name;
    EXPECT_EQ(state->result_size, 540) << c.name;
    // Going on cuts the damaged record off before appending.
    RunJournal journal;
    ASSERT_FALSE(journal.Reopen(path));
    // Without the cut, the new record would join the unfinished one as "R 500 x6869P 1" and be
    // lost with it.
    ASSERT_FALSE(journal.PairDone(1));
    journal.Close();
    EXPECT_EQ(ReadBytes(path), complete + "P 1\n") << c.name;
  }
  WriteBytes(path, "not a journal\n");
  EXPECT_FALSE(ReadJournal(path));
  EXPECT_FALSE(ReadJournal(scratch / "missing.krvjob"));
}

// The formula guard is recorded only when it is on: a journal written before
// it existed reads as a run without it, and so does its selection key.
TEST(RunJournalTest, TheFormulaGuardIsRecordedWhenOnAndOldJournalsStayReadable) {
  ScratchDir scratch;
  const auto path = scratch / "out.csv.krvjob";
  RunOptions options;
  options.no_duplicates = true;
  for (const bool guard : {false, true}) {
    options.csv_guard = guard;
    RunJournal journal;
    ASSERT_FALSE(journal.Create(path, "key", "http://127.0.0.1/", options, {}));
    journal.Close();
    const std::string bytes = ReadBytes(path);
    // The newlines on both sides make the search match a whole record; otherwise the short form
    // would also be found inside the long one. The third number is 1 because no_duplicates is on,
    // and the guard adds a fifth.
    EXPECT_NE(bytes.find(guard ? "\nO 0 100 1 0 1\n" : "\nO 0 100 1 0\n"), std::string::npos) << bytes;
    const auto state = ReadJournal(path);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->options.csv_guard, guard);
    EXPECT_TRUE(state->options.no_duplicates);
  }
  const std::string key_without = SelectionKey({}, {"ramen"}, RunOptions{});
  // Compares everything from " O " to the end of the key, so an extra field for a guard that is
  // off would fail here.
  EXPECT_EQ(key_without.substr(key_without.find(" O ")), " O 0 100 0 0");
}

}  // namespace
}  // namespace korvel
