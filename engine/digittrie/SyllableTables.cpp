// The row tables of the digit trie: the nine-key syllable table and the six
// fuzzy tables, built from literals. Row order is significant: a trie node
// offers its values in the order their rows were appended, and the readings
// follow that order.
#include "engine/digittrie/DoubleTire.h"

namespace {

// Copies the rows to the end of the table in the order they are listed, after whatever the table
// already holds. Nothing is cleared or deduplicated here, so filling a table twice leaves each row
// in it twice, and a later row never replaces an earlier one with the same spelling.
void AppendRows(std::vector<DoubleTireRow>& table, std::initializer_list<DoubleTireRow> rows) {
  // Inserting at end() keeps the literal order of the rows, which is the order a trie node offers
  // its values in. The table is taken by reference, so the caller's member pointer must already
  // point at a table when this runs.
  table.insert(table.end(), rows.begin(), rows.end());
}

}  // namespace

// Fills the nine-key map, then the syllable table, then the six fuzzy tables. Each row holds a
// spelling, a flag that is true for a whole syllable and false for the beginning of one, and the
// keys pressed to type it on a phone keypad (abc 2, def 3, ghi 4, jkl 5, mno 6, pqrs 7, tuv 8,
// wxyz 9). For example, "bang" is b 2, a 2, n 6, g 4, which gives "2264". Many spellings share
// digits: "an" and "ao" are both "26", and "bian" and "biao" are both "2426". So one key sequence
// reaches several rows, and their append order decides which comes first.
void DoubleTire::Init() {
  // Runs before any row is appended. Nothing after this call in Init empties a table, so the rows
  // below always land after whatever the tables held when Init began.
  Init9GMap();
  // "a" first, then the lone initials, the whole syllables and the beginnings
  // of syllables. "con" is a whole-syllable row although it stands among the
  // beginnings: the readings of 266 depend on it.
  AppendRows(*m_pNormalTable,
             {
                 {"a", true, "2"},           {"b", false, "2"},          {"c", false, "2"},
                 {"d", false, "3"},          {"f", false, "3"},          {"g", false, "4"},
                 {"h", false, "4"},          {"j", false, "5"},          {"k", false, "5"},
                 {"l", false, "5"},          {"m", false, "6"},          {"n", false, "6"},
                 {"p", false, "7"},          {"q", false, "7"},          {"r", false, "7"},
                 {"s", false, "7"},          {"t", false, "8"},          {"w", false, "9"},
                 {"x", false, "9"},          {"y", false, "9"},          {"z", false, "9"},
                 {"ai", true, "24"},         {"an", true, "26"},         {"ang", true, "264"},
                 {"ao", true, "26"},         {"ba", true, "22"},         {"bai", true, "224"},
                 {"ban", true, "226"},       {"bang", true, "2264"},     {"bao", true, "226"},
                 {"bei", true, "234"},       {"ben", true, "236"},       {"beng", true, "2364"},
                 {"bi", true, "24"},         {"biao", true, "2426"},     {"bian", true, "2426"},
                 {"bie", true, "243"},       {"bin", true, "246"},       {"bing", true, "2464"},
                 {"bo", true, "26"},         {"bu", true, "28"},         {"ca", true, "22"},
                 {"cai", true, "224"},       {"can", true, "226"},       {"cang", true, "2264"},
                 {"cao", true, "226"},       {"ce", true, "23"},         {"cen", true, "236"},
                 {"ceng", true, "2364"},     {"cha", true, "242"},       {"chai", true, "2424"},
                 {"chan", true, "2426"},     {"chang", true, "24264"},   {"chao", true, "2426"},
                 {"che", true, "243"},       {"chen", true, "2436"},     {"cheng", true, "24364"},
                 {"chi", true, "244"},       {"chong", true, "24664"},   {"chou", true, "2468"},
                 {"chu", true, "248"},       {"chuai", true, "24824"},   {"chuan", true, "24826"},
                 {"chuang", true, "248264"}, {"chui", true, "2484"},     {"chun", true, "2486"},
                 {"chuo", true, "2486"},     {"ci", true, "24"},         {"cong", true, "2664"},
                 {"cou", true, "268"},       {"cu", true, "28"},         {"cuan", true, "2826"},
                 {"cui", true, "284"},       {"cun", true, "286"},       {"cuo", true, "286"},
                 {"da", true, "32"},         {"dai", true, "324"},       {"dan", true, "326"},
                 {"dang", true, "3264"},     {"dao", true, "326"},       {"de", true, "33"},
                 {"dei", true, "334"},       {"den", true, "336"},       {"deng", true, "3364"},
                 {"di", true, "34"},         {"dia", true, "342"},       {"dian", true, "3426"},
                 {"diao", true, "3426"},     {"die", true, "343"},       {"ding", true, "3464"},
                 {"diu", true, "348"},       {"dong", true, "3664"},     {"dou", true, "368"},
                 {"du", true, "38"},         {"duan", true, "3826"},     {"dui", true, "384"},
                 {"dun", true, "386"},       {"duo", true, "386"},       {"e", true, "3"},
                 {"ei", true, "34"},         {"en", true, "36"},         {"eng", true, "364"},
                 {"er", true, "37"},         {"fa", true, "32"},         {"fan", true, "326"},
                 {"fang", true, "3264"},     {"fei", true, "334"},       {"fen", true, "336"},
                 {"feng", true, "3364"},     {"fiao", true, "3426"},     {"fo", true, "36"},
                 {"fou", true, "368"},       {"fu", true, "38"},         {"ha", true, "42"},
                 {"he", true, "43"},         {"ga", true, "42"},         {"gai", true, "424"},
                 {"hao", true, "426"},       {"gao", true, "426"},       {"gan", true, "426"},
                 {"gang", true, "4264"},     {"ge", true, "43"},         {"gei", true, "434"},
                 {"gen", true, "436"},       {"geng", true, "4364"},     {"gong", true, "4664"},
                 {"gou", true, "468"},       {"gu", true, "48"},         {"hua", true, "482"},
                 {"gua", true, "482"},       {"guai", true, "4824"},     {"guan", true, "4826"},
                 {"guang", true, "48264"},   {"gui", true, "484"},       {"guo", true, "486"},
                 {"gun", true, "486"},       {"hai", true, "424"},       {"han", true, "426"},
                 {"hang", true, "4264"},     {"hei", true, "434"},       {"hen", true, "436"},
                 {"heng", true, "4364"},     {"hong", true, "4664"},     {"hou", true, "468"},
                 {"hu", true, "48"},         {"huai", true, "4824"},     {"huan", true, "4826"},
                 {"huang", true, "48264"},   {"hui", true, "484"},       {"hun", true, "486"},
                 {"huo", true, "486"},       {"ji", true, "54"},         {"jia", true, "542"},
                 {"jian", true, "5426"},     {"jiang", true, "54264"},   {"jiao", true, "5426"},
                 {"jie", true, "543"},       {"jin", true, "546"},       {"jing", true, "5464"},
                 {"jiong", true, "54664"},   {"jiu", true, "548"},       {"ju", true, "58"},
                 {"juan", true, "5826"},     {"jue", true, "583"},       {"jun", true, "586"},
                 {"la", true, "52"},         {"lai", true, "524"},       {"ka", true, "52"},
                 {"kai", true, "524"},       {"kan", true, "526"},       {"kang", true, "5264"},
                 {"kao", true, "526"},       {"ke", true, "53"},         {"kei", true, "534"},
                 {"ken", true, "536"},       {"keng", true, "5364"},     {"kong", true, "5664"},
                 {"kou", true, "568"},       {"ku", true, "58"},         {"kua", true, "582"},
                 {"kuai", true, "5824"},     {"kuan", true, "5826"},     {"kuang", true, "58264"},
                 {"kui", true, "584"},       {"kun", true, "586"},       {"kuo", true, "586"},
                 {"lan", true, "526"},       {"lang", true, "5264"},     {"lao", true, "526"},
                 {"le", true, "53"},         {"lei", true, "534"},       {"leng", true, "5364"},
                 {"li", true, "54"},         {"lia", true, "542"},       {"lian", true, "5426"},
                 {"liang", true, "54264"},   {"liao", true, "5426"},     {"lie", true, "543"},
                 {"lin", true, "546"},       {"ling", true, "5464"},     {"liu", true, "548"},
                 {"long", true, "5664"},     {"lou", true, "568"},       {"lu", true, "58"},
                 {"lv", true, "58"},         {"luan", true, "5826"},     {"lue", true, "583"},
                 {"lun", true, "586"},       {"luo", true, "586"},       {"ma", true, "62"},
                 {"mai", true, "624"},       {"man", true, "626"},       {"mang", true, "6264"},
                 {"mao", true, "626"},       {"me", true, "63"},         {"mei", true, "634"},
                 {"men", true, "636"},       {"meng", true, "6364"},     {"ni", true, "64"},
                 {"mi", true, "64"},         {"mian", true, "6426"},     {"miao", true, "6426"},
                 {"mie", true, "643"},       {"min", true, "646"},       {"ming", true, "6464"},
                 {"miu", true, "648"},       {"mo", true, "66"},         {"mou", true, "668"},
                 {"mu", true, "68"},         {"na", true, "62"},         {"nai", true, "624"},
                 {"nan", true, "626"},       {"nang", true, "6264"},     {"nao", true, "626"},
                 {"ne", true, "63"},         {"nei", true, "634"},       {"nen", true, "636"},
                 {"neng", true, "6364"},     {"nian", true, "6426"},     {"niang", true, "64264"},
                 {"niao", true, "6426"},     {"nie", true, "643"},       {"nin", true, "646"},
                 {"ning", true, "6464"},     {"niu", true, "648"},       {"nong", true, "6664"},
                 {"nou", true, "668"},       {"nu", true, "68"},         {"nuan", true, "6826"},
                 {"nue", true, "683"},       {"nun", true, "686"},       {"nuo", true, "686"},
                 {"nv", true, "68"},         {"o", true, "6"},           {"ou", true, "68"},
                 {"pa", true, "72"},         {"pai", true, "724"},       {"pan", true, "726"},
                 {"pang", true, "7264"},     {"pao", true, "726"},       {"pei", true, "734"},
                 {"ren", true, "736"},       {"pen", true, "736"},       {"peng", true, "7364"},
                 {"pi", true, "74"},         {"pia", true, "742"},       {"pian", true, "7426"},
                 {"piao", true, "7426"},     {"pie", true, "743"},       {"pin", true, "746"},
                 {"ping", true, "7464"},     {"po", true, "76"},         {"pou", true, "768"},
                 {"pu", true, "78"},         {"qi", true, "74"},         {"qia", true, "742"},
                 {"qian", true, "7426"},     {"qiang", true, "74264"},   {"qiao", true, "7426"},
                 {"qie", true, "743"},       {"qin", true, "746"},       {"qing", true, "7464"},
                 {"qiong", true, "74664"},   {"qiu", true, "748"},       {"qu", true, "78"},
                 {"quan", true, "7826"},     {"que", true, "783"},       {"qun", true, "786"},
                 {"ran", true, "726"},       {"rang", true, "7264"},     {"rao", true, "726"},
                 {"se", true, "73"},         {"re", true, "73"},         {"reng", true, "7364"},
                 {"ri", true, "74"},         {"rong", true, "7664"},     {"rou", true, "768"},
                 {"ru", true, "78"},         {"ruan", true, "7826"},     {"rui", true, "784"},
                 {"run", true, "786"},       {"ruo", true, "786"},       {"sa", true, "72"},
                 {"sai", true, "724"},       {"san", true, "726"},       {"sang", true, "7264"},
                 {"sao", true, "726"},       {"sei", true, "734"},       {"sen", true, "736"},
                 {"seng", true, "7364"},     {"sha", true, "742"},       {"shai", true, "7424"},
                 {"shan", true, "7426"},     {"shang", true, "74264"},   {"shao", true, "7426"},
                 {"she", true, "743"},       {"shei", true, "7434"},     {"shen", true, "7436"},
                 {"sheng", true, "74364"},   {"shi", true, "744"},       {"shou", true, "7468"},
                 {"shu", true, "748"},       {"shua", true, "7482"},     {"shuai", true, "74824"},
                 {"shuan", true, "74826"},   {"shuang", true, "748264"}, {"shui", true, "7484"},
                 {"shuo", true, "7486"},     {"shun", true, "7486"},     {"si", true, "74"},
                 {"song", true, "7664"},     {"sou", true, "768"},       {"su", true, "78"},
                 {"suan", true, "7826"},     {"sui", true, "784"},       {"suo", true, "786"},
                 {"sun", true, "786"},       {"ta", true, "82"},         {"tai", true, "824"},
                 {"tan", true, "826"},       {"tang", true, "8264"},     {"tao", true, "826"},
                 {"te", true, "83"},         {"teng", true, "8364"},     {"ti", true, "84"},
                 {"tian", true, "8426"},     {"tiao", true, "8426"},     {"tie", true, "843"},
                 {"ting", true, "8464"},     {"tong", true, "8664"},     {"tou", true, "868"},
                 {"tu", true, "88"},         {"tuan", true, "8826"},     {"tui", true, "884"},
                 {"tun", true, "886"},       {"tuo", true, "886"},       {"wa", true, "92"},
                 {"wai", true, "924"},       {"wan", true, "926"},       {"wang", true, "9264"},
                 {"wei", true, "934"},       {"wen", true, "936"},       {"weng", true, "9364"},
                 {"wo", true, "96"},         {"wu", true, "98"},         {"xi", true, "94"},
                 {"xia", true, "942"},       {"xian", true, "9426"},     {"xiang", true, "94264"},
                 {"xiao", true, "9426"},     {"xie", true, "943"},       {"xin", true, "946"},
                 {"xing", true, "9464"},     {"zhong", true, "94664"},   {"xiong", true, "94664"},
                 {"xiu", true, "948"},       {"xu", true, "98"},         {"xuan", true, "9826"},
                 {"xue", true, "983"},       {"xun", true, "986"},       {"ya", true, "92"},
                 {"yan", true, "926"},       {"yang", true, "9264"},     {"yao", true, "926"},
                 {"ye", true, "93"},         {"yi", true, "94"},         {"yin", true, "946"},
                 {"ying", true, "9464"},     {"yo", true, "96"},         {"yong", true, "9664"},
                 {"you", true, "968"},       {"yu", true, "98"},         {"yuan", true, "9826"},
                 {"yue", true, "983"},       {"yun", true, "986"},       {"za", true, "92"},
                 {"zai", true, "924"},       {"zan", true, "926"},       {"zang", true, "9264"},
                 {"zao", true, "926"},       {"ze", true, "93"},         {"zei", true, "934"},
                 {"zen", true, "936"},       {"zeng", true, "9364"},     {"zha", true, "942"},
                 {"zhai", true, "9424"},     {"zhan", true, "9426"},     {"zhang", true, "94264"},
                 {"zhao", true, "9426"},     {"zhe", true, "943"},       {"zhei", true, "9434"},
                 {"zhen", true, "9436"},     {"zheng", true, "94364"},   {"zhi", true, "944"},
                 {"zhou", true, "9468"},     {"zhu", true, "948"},       {"zhua", true, "9482"},
                 {"zhuai", true, "94824"},   {"zhuan", true, "94826"},   {"zhuang", true, "948264"},
                 {"zhui", true, "9484"},     {"zhun", true, "9486"},     {"zhuo", true, "9486"},
                 {"zi", true, "94"},         {"zong", true, "9664"},     {"zou", true, "968"},
                 {"zu", true, "98"},         {"zuan", true, "9826"},     {"zui", true, "984"},
                 {"zun", true, "986"},       {"zuo", true, "986"},       {"ch", false, "24"},
                 {"bia", false, "242"},      {"cho", false, "246"},      {"chua", false, "2482"},
                 {"co", false, "26"},        {"cua", false, "282"},      {"con", true, "266"},
                 {"din", false, "346"},      {"don", false, "366"},      {"do", false, "36"},
                 {"dua", false, "382"},      {"fi", false, "34"},        {"fia", false, "342"},
                 {"yua", false, "982"},      {"nia", false, "642"},      {"go", false, "46"},
                 {"gon", false, "466"},      {"mia", false, "642"},      {"chon", false, "2466"},
                 {"ho", false, "46"},        {"tua", false, "882"},      {"hon", false, "466"},
                 {"jio", false, "546"},      {"jion", false, "5466"},    {"tia", false, "842"},
                 {"ko", false, "56"},        {"kon", false, "566"},      {"tin", false, "846"},
                 {"ten", false, "836"},      {"len", false, "536"},      {"lo", false, "56"},
                 {"lua", false, "582"},      {"lon", false, "566"},      {"no", false, "66"},
                 {"be", false, "23"},        {"non", false, "666"},      {"nua", false, "682"},
                 {"qio", false, "746"},      {"qion", false, "7466"},    {"qua", false, "782"},
                 {"ro", false, "76"},        {"ron", false, "766"},      {"rua", false, "782"},
                 {"sh", false, "74"},        {"so", false, "76"},        {"sho", false, "746"},
                 {"son", false, "766"},      {"sua", false, "782"},      {"to", false, "86"},
                 {"ton", false, "866"},      {"xio", false, "946"},      {"xion", false, "9466"},
                 {"xua", false, "982"},      {"yon", false, "966"},      {"zho", false, "946"},
                 {"zhon", false, "9466"},    {"zh", false, "94"},        {"zo", false, "96"},
                 {"zon", false, "966"},      {"zua", false, "982"},
             });
  // The fuzzy tables are filled only after the syllable table, and each into its own member, so no
  // fuzzy spelling sits among the normal rows. "fuan" ("3826") has the same digits as the normal
  // row "duan"; which table holds each row is what tells the two apart.
  InitCorrectFH();
  // Rows that put r where l belongs, plus one the other way round. For example, "rai" is "724",
  // the same digits as the normal rows "pai" and "sai".
  InitCorrectRL();
  // Two rows that spell the ch syllables "chuang" and "chuai" without the h.
  InitCorrectCHC();
  // The same pair for s and sh: "suang" and "suai" have the digits of "shuang" and "shuai" with
  // the 4 of the h left out.
  InitCorrectSHS();
  // The same pair for z and zh, with digits starting with 9.
  InitCorrectZHZ();
  // Filled last. Its rows repeat, digit for digit, the "uang" rows of the three tables above, so
  // after Init each of those spellings sits in two fuzzy tables.
  InitCorrectUanUang();
}

// Each fuzzy row is the spelling a user types when confusing the two sounds of
// a pair ("fuan" for "huan"); its complete flag is kept but every fuzzy row
// enters the trie with the fuzzy kind.
void DoubleTire::InitCorrectFH() {
  // Rows for f and h confused in both directions. The f rows carry finals that follow h in the
  // syllable table ("fuan" for "huan", "fai" for "hai", "fong" for "hong"). The h rows carry the
  // finals that follow f there ("hiao" for "fiao", "hia" for "fia"). Three rows are only
  // beginnings: "fe" ("33"), "fon" ("366") and "hia" ("442").
  AppendRows(*m_pCorrectFH, {
                                {"fuan", true, "3826"},
                                {"fuang", true, "38264"},
                                {"fuai", true, "3824"},
                                {"fai", true, "324"},
                                {"fe", false, "33"},
                                {"fong", true, "3664"},
                                {"fon", false, "366"},
                                {"fua", true, "382"},
                                {"fun", true, "386"},
                                {"fuo", true, "386"},
                                {"hiao", true, "4426"},
                                {"hia", false, "442"},
                            });
}

// Fills the r-and-l table. The r rows use finals found after l in the syllable table ("rin" for
// "lin", "riang" for "liang"). The one l row, "lui", uses a final found after r there ("rui").
void DoubleTire::InitCorrectRL() {
  // Each row here is flagged as a whole syllable. The digits follow the keypad: "riang" is r 7, i
  // 4, a 2, n 6, g 4, giving "74264", the same digits as "qiang" and "shang" in the syllable
  // table. "lui" is "584", the same as "kui".
  AppendRows(*m_pCorrectRL, {
                                {"rin", true, "746"},
                                {"rai", true, "724"},
                                {"rei", true, "734"},
                                {"ria", true, "742"},
                                {"rian", true, "7426"},
                                {"riang", true, "74264"},
                                {"riao", true, "7426"},
                                {"rie", true, "743"},
                                {"ring", true, "7464"},
                                {"riu", true, "748"},
                                {"lui", true, "584"},
                            });
}

// Fills the c-and-ch table with two whole-syllable rows.
void DoubleTire::InitCorrectCHC() {
  // "cuang" is c 2, u 8, a 2, n 6, g 4, giving "28264". That is the digits of "chuang" ("248264")
  // without the h's 4. "cuai" drops the 4 from "chuai" in the same way.
  AppendRows(*m_pCorrectCHC, {
                                 {"cuang", true, "28264"},
                                 {"cuai", true, "2824"},
                             });
}

// Fills the s-and-sh table with two whole-syllable rows.
void DoubleTire::InitCorrectSHS() {
  // "suang" ("78264") and "suai" ("7824") are "shuang" ("748264") and "shuai" ("74824") without
  // the h's 4, all on keys starting with 7.
  AppendRows(*m_pCorrectSHS, {
                                 {"suang", true, "78264"},
                                 {"suai", true, "7824"},
                             });
}

// Fills the z-and-zh table with two whole-syllable rows.
void DoubleTire::InitCorrectZHZ() {
  // "zuang" ("98264") and "zuai" ("9824") are "zhuang" ("948264") and "zhuai" ("94824") without
  // the h's 4.
  AppendRows(*m_pCorrectZHZ, {
                                 {"zuang", true, "98264"},
                                 {"zuai", true, "9824"},
                             });
}

// Fills the uan-and-uang table with three rows that are already present, with the same digits, in
// the z, s and c tables above.
void DoubleTire::InitCorrectUanUang() {
  // The rows are listed z, s, c, the reverse of the order in which Init fills the c, s and z
  // tables. Because a node offers values in append order, this order applies wherever these rows
  // are read from this table.
  AppendRows(*m_pCorrectUanUang, {
                                     {"zuang", true, "98264"},
                                     {"suang", true, "78264"},
                                     {"cuang", true, "28264"},
                                 });
}
