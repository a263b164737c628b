// The fixed tables of the letter trie: the syllable list, the six typo maps
// that are always in the trie and the six fuzzy maps that enter it only while
// their switch is on. Row order is kept as written: the syllable list is
// inserted in this order, and "yo" is listed twice on purpose (the repeat
// changes nothing in the trie).
#include <iterator>

#include "engine/syllabletrie/DoublePYTire.h"

namespace {

using Row = const char* const[2];

// One line group per first letter.
// clang-format off
const char* const kPYList[] = {
    "a", "ai", "an", "ang", "ao",
    "ba", "bai", "ban", "bang", "bao", "be", "bei", "ben", "beng", "bi", "bia", "bian", "biao", "bie",
    "bin", "bing", "bo", "bu",
    "ca", "cai", "can", "cang", "cao", "ce", "cen", "ceng", "cha", "chai", "chan", "chang", "chao",
    "che", "chen", "cheng", "chi", "chong", "cho", "chon", "chou", "chu", "chua", "chuai", "chuan",
    "chuang", "chui", "chun", "chuo", "ci", "cong", "co", "con", "cou", "cu", "cuan", "cui", "cun",
    "cuo",
    "da", "dai", "dan", "dang", "dao", "de", "dei", "den", "deng", "di", "dia", "dian", "diao", "die",
    "ding", "din", "diu", "dong", "don", "do", "dou", "du", "dua", "duan", "dui", "dun", "duo",
    "e", "ei", "en", "eng", "er",
    "fa", "fan", "fang", "fe", "fei", "fen", "feng", "fiao", "fia", "fi", "fo", "fou", "fu",
    "ga", "gai", "gan", "gang", "gao", "ge", "gei", "gen", "geng", "gong", "go", "gon", "gou", "gu",
    "gua", "guai", "guan", "guang", "gui", "gun", "guo",
    "ha", "hai", "han", "hang", "hao", "he", "hei", "hen", "heng", "hong", "ho", "hon", "hou", "hu",
    "hua", "huai", "huan", "huang", "hui", "hun", "huo",
    "ji", "jia", "jian", "jiang", "jiao", "jie", "jin", "jing", "jiong", "jio", "jion", "jiu", "ju",
    "jv", "jua", "juan", "jue", "jve", "jun",
    "ka", "kai", "kan", "kang", "kao", "ke", "kei", "ken", "keng", "kong", "ko", "kon", "kou", "ku",
    "kua", "kuai", "kuan", "kuang", "kui", "kun", "kuo",
    "la", "lai", "lan", "lang", "lao", "le", "lei", "leng", "li", "lia", "lian", "liang", "liao",
    "lie", "lin", "ling", "liu", "lo", "long", "lon", "lou", "lu", "lua", "luan", "lue", "lun", "luo",
    "lv",
    "ma", "mai", "man", "mang", "mao", "me", "mei", "men", "meng", "mi", "mian", "miao", "mie", "min",
    "ming", "miu", "mo", "mou", "mu",
    "na", "nai", "nan", "nang", "nao", "ne", "nei", "nen", "neng", "ni", "nia", "nian", "niang",
    "niao", "nie", "nin", "ning", "niu", "nong", "no", "non", "nou", "nu", "nua", "nuan", "nue",
    "nun", "nuo", "nv", "nve",
    "o", "ou",
    "pa", "pai", "pan", "pang", "pao", "pe", "pei", "pen", "peng", "pi", "pia", "pian", "piao", "pie",
    "pin", "ping", "po", "pou", "pu",
    "qi", "qia", "qian", "qiang", "qiao", "qie", "qin", "qing", "qiong", "qio", "qion", "qiu", "qu",
    "qv", "qua", "quan", "que", "qve", "qun",
    "ra", "ran", "rang", "rao", "re", "ren", "reng", "ri", "rong", "ro", "ron", "rou", "ru", "rua",
    "ruan", "rui", "run", "ruo",
    "sa", "sai", "san", "sang", "sao", "se", "sei", "sen", "seng", "sha", "shai", "shan", "shang",
    "shao", "she", "shei", "shen", "sheng", "shi", "sho", "shou", "shu", "shua", "shuai", "shuan",
    "shuang", "shui", "shun", "shuo", "si", "so", "song", "son", "sou", "su", "sua", "suan", "sui",
    "sun", "suo",
    "ta", "tai", "tan", "tang", "tao", "te", "tei", "ten", "teng", "ti", "tia", "tian", "tiao", "tie",
    "tin", "ting", "tong", "to", "ton", "tou", "tu", "tua", "tuan", "tui", "tun", "tuo",
    "wa", "wai", "wan", "wang", "we", "wei", "wen", "weng", "wo", "wu",
    "xi", "xia", "xian", "xiang", "xiao", "xie", "xin", "xing", "xiong", "xio", "xion", "xiu", "xu",
    "xv", "xua", "xuan", "xue", "xve", "xun",
    "ya", "yan", "yang", "yao", "ye", "yi", "yin", "ying", "yo", "yong", "yo", "yon", "you", "yu",
    "yv", "yua", "yuan", "yue", "yve", "yun",
    "za", "zai", "zan", "zang", "zao", "ze", "zei", "zen", "zeng", "zha", "zhai", "zhan", "zhang",
    "zhao", "zhe", "zhei", "zhen", "zheng", "zhi", "zhong", "zho", "zhon", "zhou", "zhu", "zhua",
    "zhuai", "zhuan", "zhuang", "zhui", "zhun", "zhuo", "zi", "zong", "zo", "zon", "zou", "zu", "zua",
    "zuan", "zui", "zun", "zuo",
};
// clang-format on

// "ng" typed as "gn"; every syllable ending in "ng" except "ang" and "eng".
const Row kRowsGN[] = {
    {"chuagn", "chuang"}, {"shuagn", "shuang"}, {"zhuagn", "zhuang"}, {"guagn", "guang"}, {"huagn", "huang"},
    {"kuagn", "kuang"},   {"jiagn", "jiang"},   {"liagn", "liang"},   {"niagn", "niang"}, {"qiagn", "qiang"},
    {"xiagn", "xiang"},   {"chagn", "chang"},   {"shagn", "shang"},   {"zhagn", "zhang"}, {"chegn", "cheng"},
    {"shegn", "sheng"},   {"zhegn", "zheng"},   {"jiogn", "jiong"},   {"qiogn", "qiong"}, {"xiogn", "xiong"},
    {"chogn", "chong"},   {"zhogn", "zhong"},   {"bagn", "bang"},     {"cagn", "cang"},   {"dagn", "dang"},
    {"fagn", "fang"},     {"gagn", "gang"},     {"hagn", "hang"},     {"kagn", "kang"},   {"lagn", "lang"},
    {"magn", "mang"},     {"nagn", "nang"},     {"pagn", "pang"},     {"ragn", "rang"},   {"sagn", "sang"},
    {"tagn", "tang"},     {"wagn", "wang"},     {"yagn", "yang"},     {"zagn", "zang"},   {"begn", "beng"},
    {"cegn", "ceng"},     {"degn", "deng"},     {"fegn", "feng"},     {"gegn", "geng"},   {"hegn", "heng"},
    {"kegn", "keng"},     {"legn", "leng"},     {"megn", "meng"},     {"negn", "neng"},   {"pegn", "peng"},
    {"regn", "reng"},     {"segn", "seng"},     {"tegn", "teng"},     {"wegn", "weng"},   {"zegn", "zeng"},
    {"bign", "bing"},     {"dign", "ding"},     {"jign", "jing"},     {"lign", "ling"},   {"mign", "ming"},
    {"nign", "ning"},     {"pign", "ping"},     {"qign", "qing"},     {"tign", "ting"},   {"xign", "xing"},
    {"yign", "ying"},     {"cogn", "cong"},     {"dogn", "dong"},     {"gogn", "gong"},   {"hogn", "hong"},
    {"kogn", "kong"},     {"logn", "long"},     {"nogn", "nong"},     {"rogn", "rong"},   {"sogn", "song"},
    {"togn", "tong"},     {"yogn", "yong"},     {"zogn", "zong"},
};

// "ng" typed as "mg"; the same syllables as the "gn" rows.
const Row kRowsMG[] = {
    {"chuamg", "chuang"}, {"shuamg", "shuang"}, {"zhuamg", "zhuang"}, {"guamg", "guang"}, {"huamg", "huang"},
    {"kuamg", "kuang"},   {"jiamg", "jiang"},   {"liamg", "liang"},   {"niamg", "niang"}, {"qiamg", "qiang"},
    {"xiamg", "xiang"},   {"jiomg", "jiong"},   {"qiomg", "qiong"},   {"xiomg", "xiong"}, {"chamg", "chang"},
    {"shamg", "shang"},   {"zhamg", "zhang"},   {"chemg", "cheng"},   {"shemg", "sheng"}, {"zhemg", "zheng"},
    {"chomg", "chong"},   {"zhomg", "zhong"},   {"bamg", "bang"},     {"camg", "cang"},   {"damg", "dang"},
    {"famg", "fang"},     {"gamg", "gang"},     {"hamg", "hang"},     {"kamg", "kang"},   {"lamg", "lang"},
    {"mamg", "mang"},     {"namg", "nang"},     {"pamg", "pang"},     {"ramg", "rang"},   {"samg", "sang"},
    {"tamg", "tang"},     {"wamg", "wang"},     {"yamg", "yang"},     {"zamg", "zang"},   {"bemg", "beng"},
    {"cemg", "ceng"},     {"demg", "deng"},     {"femg", "feng"},     {"gemg", "geng"},   {"hemg", "heng"},
    {"kemg", "keng"},     {"lemg", "leng"},     {"memg", "meng"},     {"nemg", "neng"},   {"pemg", "peng"},
    {"remg", "reng"},     {"semg", "seng"},     {"temg", "teng"},     {"wemg", "weng"},   {"zemg", "zeng"},
    {"bimg", "bing"},     {"dimg", "ding"},     {"jimg", "jing"},     {"limg", "ling"},   {"mimg", "ming"},
    {"nimg", "ning"},     {"pimg", "ping"},     {"qimg", "qing"},     {"timg", "ting"},   {"ximg", "xing"},
    {"yimg", "ying"},     {"comg", "cong"},     {"domg", "dong"},     {"gomg", "gong"},   {"homg", "hong"},
    {"komg", "kong"},     {"lomg", "long"},     {"nomg", "nong"},     {"romg", "rong"},   {"somg", "song"},
    {"tomg", "tong"},     {"yomg", "yong"},     {"zomg", "zong"},
};

// "iou" written out where the syllable spells "iu".
const Row kRowsIOU[] = {
    {"diou", "diu"}, {"jiou", "jiu"}, {"liou", "liu"}, {"miou", "miu"},
    {"niou", "niu"}, {"qiou", "qiu"}, {"xiou", "xiu"},
};

// "uei" written out where the syllable spells "ui".
const Row kRowsUEI[] = {
    {"chuei", "chui"}, {"shuei", "shui"}, {"zhuei", "zhui"}, {"cuei", "cui"},
    {"duei", "dui"},   {"guei", "gui"},   {"huei", "hui"},   {"kuei", "kui"},
    {"ruei", "rui"},   {"suei", "sui"},   {"tuei", "tui"},   {"zuei", "zui"},
};

// "uen" written out where the syllable spells "un".
const Row kRowsUEN[] = {
    {"chuen", "chun"}, {"shuen", "shun"}, {"zhuen", "zhun"}, {"cuen", "cun"}, {"duen", "dun"},
    {"guen", "gun"},   {"huen", "hun"},   {"juen", "jun"},   {"kuen", "kun"}, {"luen", "lun"},
    {"quen", "qun"},   {"ruen", "run"},   {"suen", "sun"},   {"tuen", "tun"}, {"xuen", "xun"},
    {"yuen", "yun"},   {"zuen", "zun"},
};

// "v" typed for the "u" that follows j, q, x and y.
const Row kRowsUV[] = {
    {"qv", "qu"}, {"qve", "que"}, {"qvn", "qun"}, {"xv", "xu"},     {"xve", "xue"},   {"xvn", "xun"},
    {"yv", "yu"}, {"yve", "yue"}, {"yvn", "yun"}, {"xvan", "xuan"}, {"yvan", "yuan"}, {"qvan", "quan"},
    {"jv", "ju"}, {"jve", "jue"}, {"jvn", "jun"}, {"jvan", "juan"},
};

// f for h, and two rows h for f.
const Row kRowsFH[] = {
    {"fuan", "huan"}, {"fuang", "huang"}, {"fuai", "huai"}, {"fai", "hai"},
    {"fe", "he"},     {"fong", "hong"},   {"fon", "hon"},   {"fua", "hua"},
    {"fun", "hun"},   {"fuo", "huo"},     {"hiao", "fiao"}, {"hia", "fia"},
};

// r for l, and one row l for r.
const Row kRowsRL[] = {
    {"rin", "lin"},   {"rai", "lai"}, {"rei", "lei"},   {"ria", "lia"}, {"rian", "lian"}, {"riang", "liang"},
    {"riao", "liao"}, {"rie", "lie"}, {"ring", "ling"}, {"riu", "liu"}, {"lui", "rui"},
};

// c for ch.
const Row kRowsCHC[] = {
    {"cuang", "chuang"},
    {"cuai", "chuai"},
};

// s for sh.
const Row kRowsSHS[] = {
    {"suang", "shuang"},
    {"suai", "shuai"},
};

// z for zh.
const Row kRowsZHZ[] = {
    {"zuang", "zhuang"},
    {"zuai", "zhuai"},
};

// uan for uang; the keys are shared with the c/ch, s/sh and z/zh maps, with the same values.
const Row kRowsUanUang[] = {
    {"zuang", "zhuang"},
    {"suang", "shuang"},
    {"cuang", "chuang"},
};

}  // namespace

// Copies `count` key/value rows into the map of `table`: column 0 is the mistyped or fuzzy form
// and column 1 the syllable it stands for. The map keeps its keys in string order, so, unlike the
// syllable list, a correction table's row order does not carry into the map. Nothing here touches
// the trie; the rows reach it only when the trie is next rebuilt.
void DoublePYTire::InsertCorrectRows(CorrectTable table, const char* const (*rows)[2], size_t count) {
  // A reference, so the rows land in the member table itself.
  CorrectMap& map = m_mapCorrect[table];
  // emplace keeps the stored value when a key repeats.
  for (size_t i = 0; i < count; ++i) map.emplace(rows[i][0], rows[i][1]);
}

// Appends rather than replaces. A second call leaves every entry in m_vPYList twice, on top of the
// "yo" that the table already repeats. Callers that rebuild the list must clear it first.
void DoublePYTire::InitPYVector() {
  m_vPYList.insert(m_vPYList.end(), std::begin(kPYList), std::end(kPYList));
}

// std::size takes the row count from the array type, so adding or removing a row needs no other
// change. Like every builder below, it only fills its map; the trie is built later by
// SetPYFuzzyConfig. For example, once that has run, GetCorrectPY("zhagn") finds the key's end node
// and returns "zhang".
void DoublePYTire::InitCorrectGN() {
  InsertCorrectRows(kCorrectGN, kRowsGN, std::size(kRowsGN));
}
// A typo map, so it is in the trie whatever the fuzzy switches are. For example, "jiou" becomes a
// four-letter key whose end node carries "jiu".
void DoublePYTire::InitCorrectIOU() {
  InsertCorrectRows(kCorrectIOU, kRowsIOU, std::size(kRowsIOU));
}
// Mirrors the "gn" rows with "mg", so "zhamg" and "zhagn" both give "zhang". Both maps are in the
// trie at all times.
void DoublePYTire::InitCorrectMG() {
  InsertCorrectRows(kCorrectMG, kRowsMG, std::size(kRowsMG));
}
// For example, "guei" stands for "gui". The key shares "gue" with no syllable-list entry, so its
// last letters exist in the trie only as nodes of this key.
void DoublePYTire::InitCorrectUEI() {
  InsertCorrectRows(kCorrectUEI, kRowsUEI, std::size(kRowsUEI));
}
// For example, "yuen" stands for "yun". It runs through "yue", which is itself in the syllable
// list, before leaving the syllable paths at its final "n".
void DoublePYTire::InitCorrectUEN() {
  InsertCorrectRows(kCorrectUEN, kRowsUEN, std::size(kRowsUEN));
}
// Several keys here, such as "jv", "qv", "xv", "yv", "qve" and "yve", are also entries of the
// syllable list. So the same trie path is reached from both sources, and only the longer keys like
// "xvan" or "jvn" add nodes of their own.
void DoublePYTire::InitCorrectUV() {
  InsertCorrectRows(kCorrectUV, kRowsUV, std::size(kRowsUV));
}
// A fuzzy map: ResetTire adds it only while the f/h switch passed to SetPYFuzzyConfig is on.
// Turning the switch on or off rebuilds the trie. It maps both ways: "fai" gives "hai", while
// "hiao" gives "fiao".
void DoublePYTire::InitCorrectFH() {
  InsertCorrectRows(kCorrectFH, kRowsFH, std::size(kRowsFH));
}
// Fuzzy map for the r/l switch, mapping both ways. "rian" gives "lian", and "lui" gives "rui".
void DoublePYTire::InitCorrectRL() {
  InsertCorrectRows(kCorrectRL, kRowsRL, std::size(kRowsRL));
}
// Fuzzy map for the c/ch switch, with two rows: "cuang" to "chuang" and "cuai" to "chuai".
void DoublePYTire::InitCorrectCHC() {
  InsertCorrectRows(kCorrectCHC, kRowsCHC, std::size(kRowsCHC));
}
// Fuzzy map for the s/sh switch, the same two-row pattern with s.
void DoublePYTire::InitCorrectSHS() {
  InsertCorrectRows(kCorrectSHS, kRowsSHS, std::size(kRowsSHS));
}
// Fuzzy map for the z/zh switch, the same two-row pattern with z.
void DoublePYTire::InitCorrectZHZ() {
  InsertCorrectRows(kCorrectZHZ, kRowsZHZ, std::size(kRowsZHZ));
}
// Its keys also sit in the c/ch, s/sh and z/zh maps, so a key such as "zuang" reaches the trie
// while either the z/zh switch or the uan/uang switch is on. Turning only one of the two switches
// off leaves that key in place.
void DoublePYTire::InitCorrectUanUang() {
  InsertCorrectRows(kCorrectUanUang, kRowsUanUang, std::size(kRowsUanUang));
}
