/*
 * Holds the table of tavrini-mkdict sub-commands: each name is paired with its usage text and the
 * function that runs it. The table is built once on the first call, and every later call returns
 * the same vector. A usage string's second line is padded with spaces so that it starts under the
 * first line's description column.
 */
#include "tools/mkdict/Commands.h"

int RunWubi(const Args& args);
int RunWubiStats(const Args& args);
int RunEnglish(const Args& args);
int RunAssociation(const Args& args);
int RunPinyin(const Args& args);
int RunAssets(const Args& args);
int RunAll(const Args& args);

const std::vector<MkdictCommand>& MkdictCommands() {
  static const std::vector<MkdictCommand> commands = {
      {"wubi", "WUBI86_DICT_YAML OUT_DIR          write wb.idx and wb.dat", RunWubi},
      {"wubi-stats",
       "WUBI86_DICT_YAML DICT_DIR         count the Wubi lists that begin with an uncommon character,\n"
       "                                          or list their GB2312 words out of the order of their "
       "weights",
       RunWubiStats},
      {"english", "WORD_LIST SCOWL_DIR OUT_DIR      write yy.idx and yy.dat", RunEnglish},
      {"assoc", "PHRASE_TABLE OUT_DIR             write lx.dat", RunAssociation},
      {"pinyin",
       "PHRASE_TABLE CHAR_DICT OUT_DIR [UNIHAN_READINGS]\n"
       "                                          write py.s.dat, py.s.idx and py.u.v1.idx",
       RunPinyin},
      {"assets", "DICT_DIR OUT_ZIP                 pack assets.zip", RunAssets},
      {"all", "OUT_DIR OUT_ZIP                   build every dictionary from the Debian packages", RunAll},
  };
  return commands;
}
