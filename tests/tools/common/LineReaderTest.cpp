// The lines of an input, whatever chunks its reads return: one record of a
// sequenced-packet socket is one read, so each split of the same input is
// read as split.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/common/LineReader.h"

namespace {

using tavrini::tools::LineReader;

// A line as given: its text, and whether it was too long to keep.
using Given = std::vector<std::pair<std::string, bool>>;

// The lines read from `chunks`, each one read of its own.
Given ReadChunks(const std::vector<std::string>& chunks) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return {{"no socket", true}};
  // The input may be longer than the socket holds: it is written meanwhile.
  std::thread writer([&chunks, end = ends[1]] {
    for (const std::string& chunk : chunks) {
      // An empty record would read as the end of the input.
      if (!chunk.empty() && send(end, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
    }
    close(end);
  });
  Given given;
  LineReader reader(ends[0]);
  for (std::string line; reader.Next(line);) given.emplace_back(line, reader.Cut());
  writer.join();
  close(ends[0]);
  return given;
}

// `text` split at the offsets `cuts` (ascending).
std::vector<std::string> Split(const std::string& text, const std::vector<size_t>& cuts) {
  std::vector<std::string> chunks;
  size_t from = 0;
  for (const size_t cut : cuts) {
    chunks.push_back(text.substr(from, cut - from));
    from = cut;
  }
  chunks.push_back(text.substr(from));
  return chunks;
}

TEST(LineReaderTest, GivesTheSameLinesWhereverItsReadsEnd) {
  // A blank line, a line with a carriage return (kept: a command trims it),
  // and a last line without its end.
  const std::string input = "type nihao\npick 0\n\nback\r\nlast";
  const Given lines = {
      {"type nihao", false}, {"pick 0", false}, {"", false}, {"back\r", false}, {"last", false}};
  EXPECT_EQ(ReadChunks({input}), lines);
  // Every split in two and in three: a line across reads, several lines in
  // one read, a read that ends at a line's end or just before it.
  for (size_t first = 1; first < input.size(); ++first) {
    EXPECT_EQ(ReadChunks(Split(input, {first})), lines) << "split at " << first;
    for (size_t second = first + 1; second < input.size(); ++second)
      EXPECT_EQ(ReadChunks(Split(input, {first, second})), lines) << "split at " << first << ", " << second;
  }
  // A byte a read.
  std::vector<size_t> everyByte;
  for (size_t at = 1; at < input.size(); ++at) everyByte.push_back(at);
  EXPECT_EQ(ReadChunks(Split(input, everyByte)), lines);
  EXPECT_EQ(ReadChunks({"one\n"}), (Given{{"one", false}}));
  EXPECT_EQ(ReadChunks({}), Given{});
}

// A line of the longest length kept, one a byte longer, and one that the
// input ends in, without its end: the long ones are read past, given empty
// and cut, and the lines after them are whole, wherever the reads end.
TEST(LineReaderTest, ReadsPastALineTooLongWhereverItsReadsEnd) {
  const size_t most = LineReader::kMaxLineBytes;
  const std::string kept(most, 'a');
  const std::string input =
      kept + "\nnext\n" + std::string(most + 1, 'b') + "\nafter\n" + std::string(most + 7, 'c');
  const Given lines = {{kept, false}, {"next", false}, {"", true}, {"after", false}, {"", true}};
  // Reads of the largest size the reader takes, the way a pipe gives them,
  // with their ends moved across the line ends and the limit.
  const size_t read = 65536;
  const size_t longStart = most + 6;
  for (const size_t shift : {size_t{0}, size_t{1}, size_t{5}, read - 1}) {
    std::vector<size_t> cuts;
    for (size_t at = shift == 0 ? read : shift; at < input.size(); at += read) cuts.push_back(at);
    const Given given = ReadChunks(Split(input, cuts));
    ASSERT_EQ(given.size(), lines.size()) << "shift " << shift;
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(given[k].second, lines[k].second) << "line " << k << ", shift " << shift;
      EXPECT_TRUE(given[k].first == lines[k].first)
          << "line " << k << " of " << given[k].first.size() << " bytes, shift " << shift;
    }
  }
  // Reads that end just at the limit of the line too long, and past it.
  for (const size_t at : {longStart + most, longStart + most + 1, longStart + most + 2}) {
    std::vector<size_t> cuts;
    for (size_t cut = read; cut < at; cut += read) cuts.push_back(cut);
    if (cuts.empty() || cuts.back() != at) cuts.push_back(at);
    for (size_t cut = at + read; cut < input.size(); cut += read) cuts.push_back(cut);
    const Given given = ReadChunks(Split(input, cuts));
    ASSERT_EQ(given.size(), lines.size()) << "cut at " << at;
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(given[k].second, lines[k].second) << "line " << k;
    EXPECT_EQ(given[3].first, "after");
  }
}

}  // namespace
