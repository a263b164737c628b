// Hand assembly of dictionary bytes for the reader tests, written field by
// field from the file layouts and independent of the dictionary compiler, so
// that a fault shared by the compiler and the readers cannot hide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dictbytes {

inline void U8(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xff));
}
inline void U16(std::string& out, unsigned value) {
  U8(out, value);
  U8(out, value >> 8);
}
inline void U32(std::string& out, uint32_t value) {
  U16(out, value & 0xffff);
  U16(out, value >> 16);
}
inline uint32_t ReadU32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

inline std::string Header(uint32_t version = 20000) {
  std::string out("__TR__", 6);
  out.append(6, '\0');
  U32(out, version);
  return out;
}

// ---- code tables ----

struct Entry {
  std::u16string word;
  int32_t base = 0;
  int32_t usage = 0;
  uint16_t pos = 0;
};

struct Node {
  char key = 0;
  std::vector<Entry> entries;
  std::vector<Node> children;
};

// Builds .idx and .dat from a list of root children; words are stored in
// order of appearance (no sharing).
class CodeTable {
 public:
  explicit CodeTable(const std::vector<Node>& roots) {
    dat = Header();
    idx = Header() + Children(roots);
  }
  std::string idx;
  std::string dat;

 private:
  std::string Children(const std::vector<Node>& nodes) {
    std::string head;
    U8(head, static_cast<unsigned>(nodes.size()));
    std::string bodies;
    for (const Node& node : nodes) {
      const std::string body = Subtree(node);
      U32(head, static_cast<uint32_t>(body.size()));
      bodies += body;
    }
    return head + bodies;
  }
  std::string Subtree(const Node& node) {
    std::string out;
    U8(out, 0);
    U8(out, static_cast<unsigned char>(node.key));
    U16(out, static_cast<unsigned>(node.entries.size()));
    for (const Entry& entry : node.entries) {
      U32(out, static_cast<uint32_t>(dat.size()));
      for (char16_t unit : entry.word) U16(dat, unit);
      U16(dat, 0);
      U32(out, static_cast<uint32_t>(entry.base));
      U32(out, static_cast<uint32_t>(entry.usage));
      U16(out, entry.pos);
      U16(out, 0);
    }
    return out + Children(node.children);
  }
};

// ---- association ----

struct Phrase {
  char16_t character = 0;
  bool weighted = false;
  uint16_t weight = 0;
  std::vector<Phrase> children;
};

// Builds "lx.dat" from first-level nodes (which carry no weight). Children
// are written after their parent as a sibling chain.
class Association {
 public:
  explicit Association(const std::vector<Phrase>& firsts) {
    bytes = Header();
    U32(bytes, 0);
    // One first-level entry per first character (low byte), each with a
    // second-level table of one entry; the tables follow, then the nodes.
    U32(bytes, static_cast<uint32_t>(firsts.size()));
    const size_t entriesAt = bytes.size();
    bytes.append(5 * firsts.size(), '\0');
    std::vector<size_t> tables;
    for (size_t i = 0; i < firsts.size(); ++i) {
      tables.push_back(bytes.size());
      U32(bytes, 1);
      U8(bytes, firsts[i].character >> 8);
      U32(bytes, 0);  // patched below
    }
    for (size_t i = 0; i < firsts.size(); ++i) {
      const size_t node = bytes.size();
      Write(firsts[i], false);
      Patch(tables[i] + 5, node);
      bytes[entriesAt + 5 * i] = static_cast<char>(firsts[i].character & 0xff);
      Patch(entriesAt + 5 * i + 1, tables[i]);
    }
  }
  std::string bytes;

 private:
  void Patch(size_t at, size_t value) {
    std::string field;
    U32(field, static_cast<uint32_t>(value));
    bytes.replace(at, 4, field);
  }
  size_t Write(const Phrase& node, bool sibling) {
    U16(bytes, node.character);
    U8(bytes, (node.children.empty() ? 0 : 1) | (sibling ? 2 : 0) | (node.weighted ? 4 : 0));
    if (node.weighted) U16(bytes, node.weight);
    U16(bytes, 0);
    if (!node.children.empty()) U8(bytes, sibling ? 5 : 1);
    size_t siblingAt = 0;
    if (sibling) {
      siblingAt = bytes.size();
      U32(bytes, 0);
    }
    size_t previous = 0;
    for (size_t i = 0; i < node.children.size(); ++i) {
      if (previous != 0) Patch(previous, bytes.size());
      previous = Write(node.children[i], i + 1 < node.children.size());
    }
    return siblingAt;
  }
};

}  // namespace dictbytes
