// The English query: English candidates for typed letters, or for digits of
// the nine-key pad, from the English dictionary and from the words the user
// has taught the engine, plus single-letter candidates for the pad; a picked
// word raises its count or is stored as a new user word.
//
// Ownership: the exact, partial, user and letter lists own their candidates
// until the next query; the result list and the word map only point into
// them and are emptied whenever those lists are, so they never point at a
// freed candidate.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CandNode.h"

class ENQuery {
 public:
  using Comparator = bool (*)(const CCandNode*, const CCandNode*);

  ENQuery();
  ~ENQuery();
  ENQuery(const ENQuery&) = delete;
  ENQuery& operator=(const ENQuery&) = delete;

  void Init();
  // Fills the keypad groups: the letters on each digit key.
  void Init9G();

  // Letters (or digits) typed as one code. Always 1.
  int QueryData(const std::string& code);
  // Nine-key pad: the letters chosen so far (apostrophes allowed) and the
  // digits still to read. Always 1.
  int QuerySelect9GData(const std::string& chosen, const std::string& digits);
  int FillResult();
  // Sorts `list` (stable) when a comparator is given and appends its words
  // that the result does not hold yet, up to the candidate cap.
  void DoOrderVectorCandNode(CandList* list, Comparator comparator);
  // Two candidates per letter: the letter, then its upper case.
  void GenerateCandNode(const std::vector<char>& letters);
  // The first letter of each digit's key; digits without a key add nothing.
  std::string GetPinYinBy9G(const std::string& digits) const;
  void ClearVectorCandNode();
  void DeleteVectorCandNode();
  // Empties the result, the word map and the nine-key readings (the nodes
  // stay with their lists), as BaseQuery::ClearResult does.
  void ClearResult();
  // Learns the pick of `word` from the last result. Always 1.
  int SelectCand(const std::string& word);
  // SelectCand, whose writes `learn` makes with the word and the candidate
  // the result holds for it (null for none), through Learn or later.
  int SelectCand(const std::string& word, const std::function<void(const std::string&, CCandNode*)>& learn);
  // What a pick of `word` writes: a new user word, a user word's count or a
  // dictionary word's count, by the candidate `node` (null for none).
  static void Learn(const std::string& word, CCandNode* node);

  CandList* GetVectorCandNode() { return m_pResultList.get(); }
  std::string GetCandSplit() const;
  void SetMaxCandSize(int32_t size) { m_nMaxCandSize = size; }
  std::vector<std::string>* GetFirst9GPyParse() { return m_pFirst9GPyParse.get(); }

 private:
  // A type-36 candidate whose code, displayed text and word are `text`.
  static std::unique_ptr<CCandNode> MakeQueryCandidate(const std::string& text);
  // Adds the echo candidate when neither a user word nor an exact word matched.
  void AddEchoWhenEmpty(const std::string& text);

  std::unique_ptr<CandList> m_pExactList;
  std::unique_ptr<CandList> m_pPartList;
  std::unique_ptr<CandList> m_pUserList;
  std::unique_ptr<CandList> m_pResultList;                        // view
  std::unique_ptr<std::map<std::string, CCandNode*>> m_pWordMap;  // view
  int32_t m_nMaxCandSize = 100;
  std::unique_ptr<CandList> m_pLetterList;
  std::unique_ptr<std::map<char, std::vector<char>>> m_p9GMap;
  std::unique_ptr<std::vector<std::string>> m_pFirst9GPyParse;
};
