/*
 * Holds the fixed pinyin string tables and two exact-match searches over the initial and final
 * tables declared elsewhere. The ranking tables are ordered so that a caller scanning front to
 * back meets the longest candidate first. The default-syllable table runs row for row beside the
 * initials, with the same 38 entries.
 */
#include "engine/pinyin/PinYinTables.h"

#include <cstring>

// Three-letter entries come first, then two-letter, then single letters. For "zhang", "zh" is
// reached before "z"; for "ang", "ang" is reached before "an" and "a". The list includes
// zero-initial starts such as "ai", "er" and "ou", and the bare vowels "i", "u" and "v".
const char* const g_pRankSM[kInitialCount] = {"ang", "eng", "ai", "an", "ao", "ch", "en", "ei", "er", "ou",
                                              "sh",  "zh",  "a",  "b",  "c",  "d",  "e",  "f",  "g",  "h",
                                              "j",   "k",   "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",
                                              "t",   "w",   "x",  "y",  "z",  "i",  "u",  "v"};

// Each entry is a whole syllable, such as "ba" or "zhi", or a bare final such as "a" or "er".
// LoadSM takes the first character listed under that syllable as the initial's default.
const char* const gl_vSMMatchPinYin[kInitialCount] = {
    "a",  "ai", "an",  "ang", "ao", "ba", "ci", "chi", "de",  "e", "en", "eng", "ei",
    "er", "fa", "ge",  "ha",  "ji", "ke", "le", "ma",  "na",  "o", "ou", "pa",  "qi",
    "ri", "si", "shi", "ta",  "wo", "xi", "yi", "zi",  "zhi", "i", "u",  "v"};

// Ordered by length from six letters down to one, so scanning a typed string against this table
// finds the longest syllable first. It also holds incomplete starts such as "chon", "qion", "con"
// and "qio", so a syllable cut short while typing still matches.
const char* const g_pRankPY[kSyllableCount] = {
    "chuang", "shuang", "zhuang", "chang", "cheng", "chong", "chuai", "chuan", "guang", "huang", "jiang",
    "jiong",  "kuang",  "liang",  "niang", "qiang", "qiong", "shang", "sheng", "shuai", "shuan", "xiang",
    "xiong",  "zhang",  "zheng",  "zhong", "zhuai", "zhuan", "bang",  "beng",  "bian",  "biao",  "bing",
    "cang",   "ceng",   "cong",   "cuan",  "chai",  "chan",  "chao",  "chen",  "chou",  "chua",  "chui",
    "chun",   "chuo",   "dang",   "deng",  "dian",  "diao",  "ding",  "dong",  "duan",  "fang",  "feng",
    "fiao",   "gang",   "geng",   "gong",  "guai",  "guan",  "hang",  "heng",  "hong",  "huai",  "huan",
    "jian",   "jiao",   "jing",   "juan",  "kang",  "keng",  "kong",  "kuai",  "kuan",  "lang",  "leng",
    "lian",   "liao",   "ling",   "long",  "luan",  "mang",  "meng",  "mian",  "miao",  "ming",  "nang",
    "neng",   "nian",   "niao",   "ning",  "nong",  "nuan",  "pang",  "peng",  "pian",  "piao",  "ping",
    "qian",   "qiao",   "qing",   "quan",  "rang",  "reng",  "rong",  "ruan",  "sang",  "seng",  "song",
    "suan",   "shai",   "shan",   "shao",  "shen",  "shei",  "shou",  "shua",  "shui",  "shun",  "shuo",
    "tang",   "teng",   "tian",   "tiao",  "ting",  "tong",  "tuan",  "wang",  "weng",  "xian",  "xiao",
    "xing",   "xuan",   "yang",   "ying",  "yong",  "yuan",  "zang",  "zeng",  "zong",  "zuan",  "zhai",
    "zhan",   "zhao",   "zhen",   "zhei",  "zhou",  "zhua",  "zhui",  "zhun",  "zhuo",  "chon",  "qion",
    "xion",   "zhon",   "bai",    "ban",   "bao",   "ben",   "bei",   "bia",   "bie",   "bin",   "cai",
    "can",    "cao",    "cen",    "cou",   "cui",   "cun",   "cuo",   "cha",   "che",   "chi",   "cho",
    "chu",    "dai",    "dan",    "dao",   "den",   "dei",   "dia",   "die",   "diu",   "dou",   "dui",
    "dun",    "duo",    "fan",    "fen",   "fei",   "fou",   "gai",   "gan",   "gao",   "gen",   "gei",
    "gou",    "gua",    "gui",    "gun",   "guo",   "hai",   "han",   "hao",   "hen",   "hei",   "hou",
    "hua",    "hui",    "hun",    "huo",   "jia",   "jie",   "jin",   "jiu",   "jue",   "jun",   "kai",
    "kan",    "kao",    "ken",    "kei",   "kou",   "kua",   "kui",   "kun",   "kuo",   "lai",   "lan",
    "lao",    "lei",    "lia",    "lie",   "lin",   "liu",   "lou",   "lue",   "lun",   "luo",   "mai",
    "man",    "mao",    "men",    "mei",   "mie",   "min",   "miu",   "mou",   "nai",   "nan",   "nao",
    "nen",    "nei",    "nie",    "nin",   "niu",   "nou",   "nue",   "nun",   "nuo",   "nve",   "pai",
    "pan",    "pao",    "pen",    "pei",   "pie",   "pin",   "pou",   "qia",   "qie",   "qin",   "qiu",
    "que",    "qun",    "ran",    "rao",   "ren",   "rou",   "rua",   "rui",   "run",   "ruo",   "sai",
    "san",    "sao",    "sen",    "sei",   "sou",   "sui",   "sun",   "suo",   "sha",   "she",   "shi",
    "sho",    "shu",    "tai",    "tan",   "tao",   "tei",   "tie",   "tou",   "tui",   "tun",   "tuo",
    "wai",    "wan",    "wen",    "wei",   "xia",   "xie",   "xin",   "xiu",   "xue",   "xun",   "yan",
    "yao",    "yin",    "you",    "yue",   "yun",   "zai",   "zan",   "zao",   "zen",   "zei",   "zou",
    "zui",    "zun",    "zuo",    "zha",   "zhe",   "zhi",   "zho",   "zhu",   "ang",   "eng",   "con",
    "don",    "gon",    "hon",    "kon",   "lon",   "non",   "qio",   "ron",   "son",   "ton",   "xio",
    "zon",    "ba",     "bi",     "bo",    "bu",    "ca",    "ce",    "ci",    "co",    "cu",    "da",
    "de",     "di",     "do",     "du",    "fa",    "fo",    "fu",    "ga",    "ge",    "go",    "gu",
    "ha",     "he",     "ho",     "hu",    "ji",    "ju",    "ka",    "ke",    "ko",    "ku",    "la",
    "le",     "li",     "lo",     "lu",    "lv",    "ma",    "me",    "mi",    "mo",    "mu",    "na",
    "ne",     "ni",     "no",     "nu",    "nv",    "pa",    "pi",    "po",    "pu",    "qi",    "qu",
    "re",     "ri",     "ro",     "ru",    "sa",    "se",    "si",    "so",    "su",    "ta",    "te",
    "ti",     "to",     "tu",     "wa",    "wo",    "wu",    "xi",    "xu",    "ya",    "ye",    "yi",
    "yo",     "yu",     "za",     "ze",    "zi",    "zo",    "zu",    "ai",    "an",    "ao",    "ei",
    "en",     "er",     "ou",     "a",     "e",     "o",     "i",     "u",     "v"};

// A null text gives 0, which is also the answer for no match.
int FindInitialIndex(const char* text) {
  if (text == nullptr) return 0;
  // Only the range kFirstInitialIndex to kLastInitialIndex is searched, and the text must equal an
  // initial exactly: "zha" matches nothing, even though it starts with "zh".
  for (int i = kFirstInitialIndex; i <= kLastInitialIndex; ++i) {
    if (std::strcmp(gl_vSM[i], text) == 0) return i;
  }
  return 0;
}

// A null text gives 0.
int FindFinalPosition(const char* text) {
  if (text == nullptr) return 0;
  for (size_t i = 0; i < kFinalCount; ++i) {
    // Adding one to the array index reserves 0 for no match: gl_vYM[0] reports 1.
    if (std::strcmp(gl_vYM[i], text) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}
