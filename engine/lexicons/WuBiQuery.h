// The Wubi query: for a typed Wubi code it gathers recent words, Wubi
// dictionary words of the code and of longer codes, English words spelled like
// the code, Wubi user phrases, custom phrases and symbols, short phrases and
// auto-made phrases, and orders them into one result list; a picked word is
// handed back to the table or dictionary it came from.
//
// Ownership: the lists below marked "owned" own their nodes until the next
// query; the two group lists, like the base's result list and word map, only
// point into them. Emptying the owned lists empties the views with them, so
// no view is ever left pointing at a freed node.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/CandNode.h"
#include "engine/lexicons/BaseQuery.h"

class WuBiQuery : public BaseQuery {
 public:
  WuBiQuery();
  ~WuBiQuery() override;

  // Creates the own lists, then the base's containers.
  void Init();
  // Deletes the nodes of the own lists and the base's gathering lists, and
  // empties the views that pointed to them.
  void ResetObject();

  int QueryData(const std::string& code) override;
  // Wubi is typed on the letter keyboard only: the last result stays.
  int Query9GData(const std::string& digits) override;
  int QuerySelect9GData(const std::string& chosen, const std::string& digits) override;
  int FillResult() override;
  // Places each custom phrase or symbol at the position it carries.
  void DoOrderCustomPhraseVectorCandNode() override;
  int SelectCand(const std::string& word) override;
  // SelectCand, whose writes (a recent word, a user phrase or a dictionary
  // count) `learn` makes with the picked candidate, through Learn or later.
  int SelectCand(const std::string& word, const std::function<void(CCandNode&)>& learn);
  // What a pick of `node` writes.
  static void Learn(CCandNode& node);
  // The code the current result was gathered for.
  const std::string& GetQueryCode() const { return m_strQueryCode; }

 protected:
  std::unique_ptr<CandList> m_pAutoMakeList;     // owned
  std::unique_ptr<CandList> m_pExactGroup;       // view
  std::unique_ptr<CandList> m_pPartGroup;        // view
  std::unique_ptr<CandList> m_pExactSingleList;  // owned
  std::unique_ptr<CandList> m_pExactPhraseList;  // owned
  std::unique_ptr<CandList> m_pPartSingleList;   // owned
  std::unique_ptr<CandList> m_pPartPhraseList;   // owned
  std::unique_ptr<CandList> m_pUserList;         // owned
  std::unique_ptr<CandList> m_pUserPartList;     // owned
  std::unique_ptr<CandList> m_pCustomList;       // owned

 private:
  void ClearViews();
  void GatherAutoMade(const std::string& code);

  std::string m_strQueryCode;
};
