// The bridge's operations: conversion of integers and lists, and forwarding.
#include "engine/facade/LexiconWrapper.h"

#include <cstdint>

#include "engine/facade/LexiconOperation.h"
#include "os/LastWaits.h"
#include "os/WaitBudget.h"

namespace {

// How long the release waits, in all, for the files that what picks kept
// goes to.
constexpr std::chrono::milliseconds kLastWait{3000};

// The keyboard calls the engine on its main thread: every operation that may
// wait for another process (on the user database, its folder's lock, an
// installer's lock) waits about a second at most in all, and then goes on
// without what it waited for. An outer budget of the caller (the keyboard's
// start) keeps its own deadline.
class InteractiveWait {
 public:
  InteractiveWait() : m_budget(CLexiconWrapper::kInteractiveWait) {}

 private:
  tavrini::os::WaitBudget m_budget;
};

}  // namespace

void CLexiconWrapper::initDBSystem(const std::string& dictFolder, const std::string& userFolder) {
  initDBSystem(dictFolder, userFolder, Installation());
}

void CLexiconWrapper::initDBSystem(const std::string& dictFolder, const std::string& userFolder,
                                   const Installation& installation) {
  const InteractiveWait wait;
  CLexiconOperation::InitDBSystem(dictFolder, userFolder, {installation.lock, installation.repair, {}},
                                  installation.homeReported);
}

std::vector<std::string> CLexiconWrapper::dictionaryFiles() {
  return CLexiconOperation::DictionaryFiles();
}

void CLexiconWrapper::release() {
  {
    // What picks kept for files that other processes held is lost with the
    // engine: it gets one last wait, longer than a pick's, since nobody types
    // meanwhile.
    const tavrini::os::WaitBudget last(kLastWait);
    const tavrini::os::LastWaits waits;
    CLexiconOperation::WriteKept();
  }
  const InteractiveWait wait;
  CLexiconOperation::Release();
}

void CLexiconWrapper::setInputMethod(long method) {
  CLexiconOperation::SetInputMethod(static_cast<int32_t>(method));
}

long CLexiconWrapper::getInputMethod() {
  return CLexiconOperation::GetInputMethod();
}

void CLexiconWrapper::setCharacterSet(long set) {
  CLexiconOperation::SetCharacterSet(static_cast<int32_t>(set));
}

std::vector<std::string> CLexiconWrapper::queryNormal(const std::string& code) {
  const InteractiveWait wait;
  return CLexiconOperation::QueryNormal(code);
}

std::vector<std::string> CLexiconWrapper::querySelect(const std::string& fixedPinYin,
                                                      const std::string& digits) {
  const InteractiveWait wait;
  return CLexiconOperation::QuerySelect(fixedPinYin, digits);
}

CLexiconWrapper::Pick CLexiconWrapper::pickCand(const std::string& word,
                                                const std::vector<std::string>& pickedWords,
                                                const std::string& pickedCode) {
  const InteractiveWait wait;
  switch (CLexiconOperation::SelectCand(word, pickedWords, pickedCode)) {
    case 1:
      return Pick::Committed;
    case CLexiconOperation::kPickNotTaken:
      return Pick::NotTaken;
    default:
      return Pick::HeldBack;
  }
}

bool CLexiconWrapper::selectCand(const std::string& word, const std::vector<std::string>& pickedWords,
                                 const std::string& pickedCode) {
  return pickCand(word, pickedWords, pickedCode) == Pick::Committed;
}

void CLexiconWrapper::setMaxCandSize(long size) {
  CLexiconOperation::SetMaxCandSize(static_cast<int32_t>(size));
}

std::string CLexiconWrapper::getCandSplit() {
  return CLexiconOperation::GetCandSplit();
}

std::vector<std::string> CLexiconWrapper::getFirst9GPyParse() {
  return CLexiconOperation::GetFirst9GPyParse();
}

std::vector<std::string> CLexiconWrapper::getThinkVectorCandNode(const std::string& text) {
  const InteractiveWait wait;
  return CLexiconOperation::GetThinkVectorCandNode(text);
}

std::string CLexiconWrapper::getCandWord(const std::string& shown) {
  return CLexiconOperation::GetCandWord(shown);
}

std::string CLexiconWrapper::getSelectCandPinYin(const std::string& ignored) {
  return CLexiconOperation::GetSelectCandPinYin(ignored);
}

void CLexiconWrapper::clearPhoneBook() {
  const InteractiveWait wait;
  CLexiconOperation::ClearPhoneBook();
}

bool CLexiconWrapper::doImportPhoneBook(const std::vector<std::string>& names) {
  const InteractiveWait wait;
  return CLexiconOperation::DoImportPhoneBook(&names) != 0;
}

bool CLexiconWrapper::carryLearnedCounts(const std::string& installedDictFolder,
                                         const std::string& freshDictFolder, std::string& error) {
  return CLexiconOperation::CarryLearnedCounts(installedDictFolder, freshDictFolder, error);
}
