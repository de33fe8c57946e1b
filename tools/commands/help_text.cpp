#include "tools/commands/help_text.h"

namespace velmora {
namespace tool {

namespace {

// Shared by every command that opens an encrypted document. Names where the password comes
// from, never its value.
#define VELMORA_PASSWORD_HELP                                                              \
    "  --password PW   password of encrypted documents; without it the environment\n"      \
    "                  variable VELMORA_PASSWORD, else the password this build was made\n" \
    "                  with (prefer the variable: a command line is visible to others)\n"

#define VELMORA_EXIT_HELP \
    "Exit status: 0 success, 1 the operation failed, 2 the command line was wrong.\n"

// The options of every command that edits a document.
#define VELMORA_EDIT_HELP                                                                          \
    "  --dry-run       print what the write would change, and write nothing\n"                     \
    "  --backup[=SUFFIX]\n"                                                                        \
    "                  keep the previous file as FILE.bak (or FILE + SUFFIX)\n"                    \
    "  --allow-cut     write values the document cannot hold as given, cut as the report\n"        \
    "                  says (refused by default: exit 1, nothing written)\n"                       \
    "  --wait SECONDS  how long to wait while another velmora run edits FILE (10)\n"               \
    "  --twin          a \".xml\" FILE whose \".xmb\" twin exists means the twin, as the client\n" \
    "                  takes it\n"

}  // namespace

const char* ToolVersion() { return "velmora " VELMORA_VERSION_TEXT "\n"; }

const char* ToolHelp() {
    return "Usage: velmora COMMAND [ARGS]\n"
           "\n"
           "Reads and edits the trading client's broker configuration documents (plain \".xml\"\n"
           "or encrypted \".xmb\") through the library's own code paths, so what it shows is\n"
           "what the client sees.\n"
           "\n"
           "Commands:\n"
           "  show FILE [--tag TAG] [--json]           classifications, or one of them in full\n"
           "  hosts FILE --tag TAG [--list L] [--json|--csv]\n"
           "                                           a host list as the document holds it\n"
           "  hosts set FILE --tag TAG --list L --from CSV|JSON\n"
           "                                           replace a host list from a CSV or JSON list\n"
           "  options set FILE --tag TAG KEY=VALUE...  set login options of a classification\n"
           "  classification add|rename|remove FILE --tag TAG\n"
           "                                           add, rename or remove a classification\n"
           "  records FILE --tag TAG --section S [--json|--csv]\n"
           "                                           account types, security types or branches\n"
           "  records set FILE --tag TAG --section S --from LIST\n"
           "                                           replace them from a CSV or JSON file\n"
           "  decrypt FILE.xmb OUT.xml                 write the plain form of an encrypted document\n"
           "  encrypt FILE.xml OUT.xmb                 write the encrypted form, with its watermark\n"
           "  watermark FILE                           check the stored watermark\n"
           "  check FILE [--json]                      every problem the client would meet or hide\n"
           "  convert FILE OUT --encoding E            the document in another encoding\n"
           "  diff A B [--tag TAG] [--json]            what differs, classification by classification\n"
           "  fingerprint                              this machine's fingerprint text\n"
           "  serve FILE [--port N] [--open]           a local page to see, check and edit it\n"
           "  help [COMMAND]                           this text, or a command's\n"
           "\n"
           "  --version       the tool's version\n"
           "\n"
           "'velmora COMMAND --help' describes a command.\n"
           "Texts are shown and read in UTF-8; the documents hold them in GBK. Tables show a\n"
           "control character in a text as \\t, \\n, \\r or \\xNN; --json and --csv keep it.\n"
           "JSON members are named in lowerCamelCase after the document's own names, equal to\n"
           "them ignoring case (hostType for \"HostType\", zjzhMaxLen for \"ZJZHMaxLen\", vipSite\n"
           "for \"VipSite\"); a classification's ClassificationName and QsTag are name and tag.\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora show broker.xml                    the classifications of a document\n"
           "  velmora show broker.xmb --tag MDZQ         one of them in full, from the encrypted form\n"
           "  velmora hosts broker.xml --tag MDZQ --csv > hosts.csv\n"
           "                                             a host list into a CSV file to edit\n"
           "  velmora hosts set broker.xml --tag MDZQ --list site --from hosts.csv\n"
           "                                             and back into the document\n";
}

const char* ShowHelp() {
    return "Usage: velmora show FILE [--tag TAG] [--json] [--password PW]\n"
           "\n"
           "Without --tag, lists the classifications of the document (ClassificationName and\n"
           "QsTag). With --tag, shows that classification as the two configuration exports hand\n"
           "it over: its three host lists (Site, VipSite, VipSite2, at most 150 hosts each),\n"
           "account types, security types, branches and login options, every text cut to its\n"
           "field as in the caller's records. The tag is matched ignoring ASCII case.\n"
           "\n"
           "FILE is the file named: a name ending in \".xmb\", or a file in that form under\n"
           "another name (a backup), is read in the encrypted form; a \".xml\" name whose \".xmb\"\n"
           "twin exists is told (the client reads the twin), and --twin reads the twin as the\n"
           "exports do. A name ending in \".xmb\" is read as with bUseXmb set (as\n"
           "with bUseXmb set, which also lets the option VipXMB through). FILE - reads a plain\n"
           "document from the standard input.\n"
           "\n"
           "  --tag TAG       the classification's QsTag\n"
           "  --json          one JSON object instead of text\n" VELMORA_PASSWORD_HELP
           "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora show broker.xml                    the classifications: name and QsTag\n"
           "  velmora show broker.xml --tag mdzq         everything the client gets for MDZQ\n"
           "  velmora show broker.xmb --tag MDZQ --json  the same from the encrypted form, as JSON\n";
}

const char* HostsHelp() {
    return "Usage: velmora hosts FILE --tag TAG [--list site|vip|vip2] [--json|--csv] [--password PW]\n"
           "\n"
           "Shows one host list of a classification as the document holds it: every host, with\n"
           "every value its record keeps (TradVer too). The client reads the first 150 hosts\n"
           "(the count says so when there are more) and of them Name, Address and areas cut to\n"
           "48 bytes, yybids to 99; 'velmora show' shows exactly that. FILE is opened as\n"
           "'velmora show' opens it.\n"
           "\n"
           "  --tag TAG       the classification's QsTag\n"
           "  --list L        site (\"Site\", the default), vip (\"VipSite\") or vip2 (\"VipSite2\");\n"
           "                  the section's name is taken too, in any case\n"
           "  --json          one JSON object instead of text: file, encrypted, tag (as stored),\n"
           "                  list (site, vipSite or vipSite2) and hosts\n"
           "  --csv           CSV in the form 'velmora hosts set' reads\n" VELMORA_PASSWORD_HELP
           "\n"
           "See 'velmora hosts set --help' for replacing a list.\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora hosts broker.xml --tag MDZQ                  the hosts of \"Site\"\n"
           "  velmora hosts broker.xml --tag MDZQ --list vip --json\n"
           "                                                       the hosts of \"VipSite\" as JSON\n"
           "  velmora hosts broker.xmb --tag MDZQ --csv > hosts.csv\n"
           "                                                       a CSV file for 'velmora hosts set'\n";
}

const char* HostsSetHelp() {
    return "Usage: velmora hosts set FILE --tag TAG --list site|vip|vip2 --from LIST\n"
           "                         [--dry-run] [--backup[=SUFFIX]] [--create] [--allow-cut]\n"
           "                         [--encoding gbk|utf-8|utf-16] [--wait SECONDS] [--password PW]\n"
           "\n"
           "Replaces one host list of a classification with the hosts of LIST, a CSV or a JSON\n"
           "file (\"-\": the standard input, or a pipe such as <(cmd)), through the exports'\n"
           "exchange: the whole classification is written back, an encrypted document gets a\n"
           "new watermark, and the file is saved. A host given back as the document holds it\n"
           "keeps its element as it was (attributes a host does not keep, their spelling); a\n"
           "changed or new host is stored as its record holds it. What changes is printed as rows\n"
           "added, removed and changed, with the side effects of the write. A write that would\n"
           "change nothing leaves the file as it was.\n"
           "\n"
           "The CSV file has a header line naming its columns in any order:\n"
           "  Name,Address,Port,Weight,HostType,areas,yybids,TradVer\n"
           "Fields may be quoted (\"a,b\", \"say \"\"hi\"\"\"). Missing columns or empty numbers take a\n"
           "host's defaults (Port 7708, Weight 0, HostType 0, TradVer YES). 'velmora hosts FILE\n"
           "--csv' writes this form; 'velmora hosts FILE --json' writes the JSON form (an object\n"
           "whose member \"hosts\" is an array of objects with name, address, port, weight,\n"
           "hostType, areas, yybids and tradVer, true or false), and both read back unchanged.\n"
           "LIST is UTF-8 (with or without its mark), or\n"
           "UTF-16 with its mark; other text is refused unless --encoding names it.\n"
           "\n"
           "Input that the document would not hold as given is refused, each value named with\n"
           "its file, line and column, and nothing is written: more than the 150 rows the client\n"
           "reads, a list that would delete hosts beyond the first 150 (which a list of what the\n"
           "client reads does not show), rows without any value, ports and weights outside\n"
           "0..65535, texts longer than the client's field (48 bytes of GBK, 99 for yybids),\n"
           "characters that GBK lacks, double quotes, control characters, '&' and '<', an empty\n"
           "--tag, and a document whose other texts hold characters that GBK lacks (the save\n"
           "would write them as \"?\"). Hosts given back unchanged are never refused.\n"
           "--allow-cut writes them anyway, as the library stores them, and lists each.\n"
           "\n"
           "A missing file or classification is an error that lists the known tags; --create\n"
           "makes it. A file that exists but does not load (broken, another password,\n"
           "unreadable) is left byte for byte as it was, and the command fails. While it edits,\n"
           "the command holds the lock FILE.lock, so that two runs on one file never lose one of\n"
           "the updates; a run that finds it held waits for it (10 seconds unless --wait).\n"
           "\n"
           "A file named \"set\" is given as ./set.\n"
           "\n"
           "  --tag TAG          the classification's QsTag\n"
           "  --list L           site (\"Site\"), vip (\"VipSite\") or vip2 (\"VipSite2\")\n"
           "  --from LIST        the CSV or JSON file of hosts (JSON by its \".json\" ending or\n"
           "                     its first character), - for the standard input\n"
           "  --dry-run          print what would change, write nothing\n"
           "  --backup[=SUFFIX]  keep the previous file as FILE.bak (or FILE + SUFFIX)\n"
           "  --create           make a missing file or classification\n"
           "  --allow-cut        write the input that the document cannot hold as given\n"
           "  --encoding E       LIST is gbk, utf-8 or utf-16 text\n"
           "  --force            take a JSON listing that names another list or tag\n"
           "  --wait SECONDS     how long to wait for another run's lock (0 to 3600)\n" VELMORA_PASSWORD_HELP
           "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora hosts broker.xml --tag MDZQ --list vip --csv > vip.csv\n"
           "                                     the list as it is, to edit\n"
           "  velmora hosts set broker.xml --tag MDZQ --list vip --from vip.csv --dry-run\n"
           "                                     what the edited list would change\n"
           "  velmora hosts set broker.xml --tag MDZQ --list vip --from vip.csv --backup\n"
           "                                     the edited list back, the old file as broker.xml.bak\n"
           "  velmora hosts broker.xml --tag MDZQ --list vip --json > vip.json\n"
           "                                     the same list as JSON\n"
           "  velmora hosts set broker.xml --tag MDZQ --list vip --from vip.json\n"
           "                                     and back\n";
}

const char* OptionsSetHelp() {
    return "Usage: velmora options set FILE --tag TAG KEY=VALUE... [--create] [--dry-run]\n"
           "                          [--backup[=SUFFIX]] [--allow-cut] [--wait SECONDS]\n"
           "                          [--password PW]\n"
           "\n"
           "Sets login options of a classification: attributes of its \"Misc\"/\"Option\"\n"
           "element, which GetWtDefInfoFromXML hands to the client. Only the options given\n"
           "change; the rest of the document stays as it is. KEY is one of\n"
           "  SwapCombo ColorYzm MustDigitPwd AqfsCombo VipXMB HasCXMode MustTXMM\n"
           "                  0 to 255: the client receives one byte of each\n"
           "  ZJZHMaxLen MustAccountLen MaxAccountLen\n"
           "                  0 to 65535\n"
           "  AuthPassInfo    a text of at most 199 bytes of GBK\n"
           "in any case. An unknown key is a usage error (exit 2). A value the client would\n"
           "read differently (\"YES\", \"0x10\", \"-1\", 300 for a one-byte option, a text too\n"
           "long or with characters GBK lacks) is refused with exit 1 and nothing written,\n"
           "unless --allow-cut.\n"
           "\n"
           "Before writing, prints the change in the tool's terms, then what was written. A\n"
           "missing file or classification is an error that lists the known tags; --create\n"
           "makes it, in the form the exports' first write gives one. FILE is opened as\n"
           "'velmora show' opens it.\n"
           "\n"
           "  --tag TAG       the classification's QsTag\n"
           "  --create        make a missing file or classification\n" VELMORA_EDIT_HELP
               VELMORA_PASSWORD_HELP "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora options set broker.xml --tag MDZQ ZJZHMaxLen=18 --dry-run\n"
           "                                       what the change would do; nothing written\n"
           "  velmora options set broker.xml --tag MDZQ ZJZHMaxLen=18 MustTXMM=0 --backup\n"
           "                                       write it, the previous file kept as broker.xml.bak\n"
           "  velmora options set broker.xmb --tag hczq SwapCombo=1\n"
           "                                       the same in the encrypted form\n";
}

const char* ClassificationHelp() {
    return "Usage: velmora classification add FILE --tag TAG [--name NAME] [--create]\n"
           "       velmora classification rename FILE --tag TAG [--to NEWTAG] [--name NAME]\n"
           "       velmora classification remove FILE --tag TAG\n"
           "       each also [--dry-run] [--backup[=SUFFIX]] [--allow-cut] [--wait SECONDS]\n"
           "                 [--password PW]\n"
           "\n"
           "add appends a classification with QsTag TAG and ClassificationName NAME (TAG when\n"
           "not given), in the form the exports' first write gives one: every login option at\n"
           "its default and the six sections, empty. A tag that is there already (ASCII case\n"
           "ignored, as the client matches it) is refused; a missing file is made only with\n"
           "--create.\n"
           "\n"
           "rename sets the QsTag of classification TAG to NEWTAG, its ClassificationName to\n"
           "NAME, or both; nothing else changes. NEWTAG may not be the tag of another one.\n"
           "\n"
           "remove takes classification TAG out of the document with everything in it.\n"
           "\n"
           "A TAG that is not there is an error that lists the known tags. An empty tag, a\n"
           "tag or name longer than the 63 bytes of GBK a classification's record holds, or\n"
           "one with characters GBK lacks, quotes, '&', '<' or control characters, is refused\n"
           "(exit 1, nothing written) unless --allow-cut. Before writing, prints the change in\n"
           "the tool's terms, then what was written. FILE is opened as 'velmora show' opens it.\n"
           "\n"
           "  --tag TAG       the classification's QsTag\n"
           "  --to NEWTAG     rename: the new QsTag\n"
           "  --name NAME     add, rename: the ClassificationName\n"
           "  --create        add: make a missing file\n" VELMORA_EDIT_HELP VELMORA_PASSWORD_HELP
           "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora classification add broker.xml --tag XYZQ --dry-run\n"
           "                                       what adding XYZQ would write; nothing written\n"
           "  velmora classification add broker.xml --tag XYZQ --name Xinyuan --backup\n"
           "                                       add it, the previous file kept as broker.xml.bak\n"
           "  velmora classification rename broker.xml --tag XYZQ --to XYZQ2\n"
           "                                       give it another tag\n"
           "  velmora classification remove broker.xml --tag XYZQ2 --backup=.orig\n"
           "                                       and take it out again\n";
}

const char* RecordsHelp() {
    return "Usage: velmora records FILE --tag TAG --section S [--json|--csv] [--password PW]\n"
           "\n"
           "Lists the account types (\"LoginMode\"), security types (\"SecurityMode\") or\n"
           "branches (\"Branch\") of a classification with the values the library reads from\n"
           "the document: every record, texts as its fields hold them (63 bytes of GBK; a\n"
           "branch's ID 5, its Prefix 29), numbers as their record types keep them. What the\n"
           "client receives of them, cut to its own record, is what 'velmora show FILE --tag\n"
           "TAG' shows. FILE is opened as 'velmora show' opens it.\n"
           "\n"
           "  --tag TAG       the classification's QsTag\n"
           "  --section S     account-types (columns AccountType, Prompt, HostType),\n"
           "                  security-types (SecurityType, Prompt) or branches (ID, AutoFill,\n"
           "                  Name, NoPrefix, HostType, Prefix); the element's name is taken too\n"
           "  --json          one JSON object: file, encrypted, tag (as stored), section\n"
           "                  (loginMode, securityMode or branch) and the records, as\n"
           "                  accountTypes, securityTypes or branches; members are the columns\n"
           "                  in lowerCamelCase (an account type's hostType is a text)\n"
           "  --csv           CSV: a header of the columns, then one record per line\n" VELMORA_PASSWORD_HELP
           "\n"
           "Both forms are what 'velmora records set' reads: given back unchanged, they change\n"
           "nothing.\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora records broker.xml --tag MDZQ --section account-types\n"
           "                                       the account types of MDZQ\n"
           "  velmora records broker.xml --tag MDZQ --section branches --csv > branches.csv\n"
           "                                       its branches as CSV, to edit\n"
           "  velmora records broker.xmb --tag MDZQ --section security-types --json\n"
           "                                       the security types of the encrypted form\n";
}

const char* RecordsSetHelp() {
    return "Usage: velmora records set FILE --tag TAG --section S --from LIST [--dry-run]\n"
           "                           [--backup[=SUFFIX]] [--create] [--allow-cut]\n"
           "                           [--encoding gbk|utf-8|utf-16] [--wait SECONDS] [--password PW]\n"
           "\n"
           "Replaces the account types, security types or branches of a classification with the\n"
           "records of LIST, a CSV or JSON file in the form 'velmora records --csv' or '--json'\n"
           "writes (\"-\": the standard input; JSON by its \".json\" ending or its first\n"
           "character; the JSON records alone, as an array, serve too). Columns and members are\n"
           "matched ignoring case; those left out take the record's defaults (0, the empty text).\n"
           "The whole classification is written back as the exports write it, and what changes\n"
           "is printed as records added, removed and changed, with the side effects of the\n"
           "write. A write that would change nothing leaves the file as it was. LIST is UTF-8\n"
           "(with or without its mark), or UTF-16 with its mark; other text is refused unless\n"
           "--encoding names it.\n"
           "\n"
           "Input that the document would not hold as given is refused, each value named with\n"
           "its file, line and column, and nothing is written: rows without any value, numbers\n"
           "outside their record type (AccountType and SecurityType 32 bits, NoPrefix and a\n"
           "branch's HostType 0..65535), texts longer than their field (63 bytes of GBK, a\n"
           "branch's ID 5, its Prefix 29), characters that GBK lacks, quotes, '&', '<' and\n"
           "control characters, more account types than the client's 100 or branches than its\n"
           "300, an empty --tag, and a document whose other texts hold characters that GBK lacks.\n"
           "--allow-cut writes them anyway, as the library stores them, and lists each.\n"
           "\n"
           "A missing file or classification is an error that lists the known tags; --create\n"
           "makes it. FILE is opened as 'velmora show' opens it.\n"
           "\n"
           "  --tag TAG       the classification's QsTag\n"
           "  --section S     account-types, security-types or branches\n"
           "  --from LIST     the CSV or JSON file of records, - for the standard input\n"
           "  --create        make a missing file or classification\n"
           "  --encoding E    LIST is gbk, utf-8 or utf-16 text\n"
           "  --force         take a JSON listing that names another section or tag\n" VELMORA_EDIT_HELP
               VELMORA_PASSWORD_HELP "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora records broker.xml --tag MDZQ --section branches --csv > branches.csv\n"
           "                                       the branches as they are, to edit\n"
           "  velmora records set broker.xml --tag MDZQ --section branches --from branches.csv --dry-run\n"
           "                                       what the edited list would change\n"
           "  velmora records set broker.xml --tag MDZQ --section branches --from branches.csv --backup\n"
           "                                       write it, the previous file kept as broker.xml.bak\n"
           "  velmora records broker.xml --tag HCZQ --section account-types --json > accounts.json\n"
           "                                       account types as JSON\n"
           "  velmora records set broker.xml --tag HCZQ --section account-types --from accounts.json\n"
           "                                       and back: nothing to change\n";
}

const char* DecryptHelp() {
    return "Usage: velmora decrypt FILE.xmb OUT.xml [--password PW]\n"
           "\n"
           "Reads FILE in the encrypted form, whatever its name, and writes the document into OUT\n"
           "as plain text in the encoding it declares (the stored watermark stays with it).\n"
           "FILE - reads the standard input; OUT - writes the document alone to the standard\n"
           "output.\n"
           "\n" VELMORA_PASSWORD_HELP "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora decrypt broker.xmb plain.xml       the plain text of the encrypted form\n"
           "  velmora decrypt broker.xmb - > plain.xml   the same through the standard output\n";
}

const char* EncryptHelp() {
    return "Usage: velmora encrypt FILE.xml OUT.xmb [--password PW]\n"
           "\n"
           "Reads FILE as plain text, stamps the watermark of its root element into the\n"
           "instruction \"watermark\" as the library does before an encrypted save, and writes\n"
           "OUT in the encrypted form. FILE - reads the standard input; OUT - writes the\n"
           "encrypted form alone to the standard output.\n"
           "\n" VELMORA_PASSWORD_HELP "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora encrypt broker.xml new.xmb         the encrypted form, watermark stamped\n";
}

const char* WatermarkHelp() {
    return "Usage: velmora watermark FILE [--password PW]\n"
           "\n"
           "Computes the watermark of the root element \"ProfileOfSystem\" and compares it with the\n"
           "value of the stored instruction \"watermark\". Prints \"valid\", \"mismatch\" (exit\n"
           "status 1) or \"none stored\". A name ending in \".xmb\" is read in the encrypted form,\n"
           "any other as plain text; FILE - reads plain text from the standard input.\n"
           "\n" VELMORA_PASSWORD_HELP "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora watermark broker.xmb               \"valid\" unless it was changed since\n"
           "  velmora watermark broker.xml               a plain document: usually \"none stored\"\n";
}

const char* FingerprintHelp() {
    return "Usage: velmora fingerprint\n"
           "\n"
           "Prints the text GetXUserHardInfo gives: the processor name and count, the processor\n"
           "signature and the serial numbers of physical drives 0 to 15, separated by \";\".\n"
           "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora fingerprint                        this machine's text\n";
}

const char* HelpHelp() {
    return "Usage: velmora help [COMMAND]\n"
           "\n"
           "Prints the overview of the tool, or the description of one command: the same text\n"
           "as 'velmora COMMAND --help'. COMMAND may be two words ('hosts set').\n"
           "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora help                               the commands\n"
           "  velmora help hosts set                     replacing a host list\n";
}

const char* CheckHelp() {
    return "Usage: velmora check FILE [--json] [--password PW]\n"
           "\n"
           "Reads FILE as the client reads it and lists every problem that the client would meet\n"
           "or hide, one a line, as FILE:LINE:COLUMN: error|warning: message [kind] (without\n"
           "LINE:COLUMN where a problem has no place; columns count characters). An error is\n"
           "what the client meets as a failure or as other data than the file says: a text that\n"
           "does not load (not well-formed, a byte-order mark that the declaration does not\n"
           "name), a text read as GBK although it is not (no encoding, or one in single\n"
           "quotes), characters with no GBK form (read as \"?\"), no root, no \"Classification\",\n"
           "an empty or repeated QsTag, a text longer than the caller's field, more than 150\n"
           "hosts, 100 account types or 300 branches, a security type the client skips, a number\n"
           "read as another (\"0x10\" where only decimals are read, \"YES\" in a number, 70000 in\n"
           "16 bits), an encrypted document whose watermark does not match its content. A\n"
           "warning is what the client reads as meant today but a write of the document changes\n"
           "(\"0x14\" stored back as \"20\", an attribute a record does not keep, a text cut to\n"
           "its record) or the next edit may break (ASCII text without an encoding, read as GBK;\n"
           "an encrypted document without a watermark).\n"
           "\n"
           "FILE is opened as 'velmora show' opens it; \"-\" reads a plain document from the\n"
           "standard input.\n"
           "\n"
           "  --json          one JSON object: file, encrypted, errors, warnings and problems,\n"
           "                  each with severity, kind, line and column (when placed), message\n" VELMORA_PASSWORD_HELP
           "\n"
           "Exit status: 0 no errors (warnings allowed), 1 errors found or FILE not read, 2 the\n"
           "command line was wrong.\n"
           "\n"
           "Examples:\n"
           "  velmora check broker.xml                   the problems of a document, if any\n"
           "  velmora check broker.xmb --json            the same of the encrypted form, as JSON\n";
}

const char* ConvertHelp() {
    return "Usage: velmora convert FILE OUT --encoding utf-8|gbk|utf-16|big5 [--allow-cut]\n"
           "                       [--password PW]\n"
           "\n"
           "Writes the document of FILE into OUT in another encoding, with the same content: the\n"
           "text as the client reads it, written by the library's own save with the declaration\n"
           "of the new encoding (UTF-8 without a byte-order mark; GBK declared \"GB2312\"; UTF-16\n"
           "little-endian with its mark, declared \"unicode\"; Big5 declared \"BIG5\"). A Big5\n"
           "FILE is read as the Big5 text it is. OUT is read back before it is written and\n"
           "written only when it loads as the same document; an OUT ending in \".xmb\" (any\n"
           "case) is written in the encrypted form with its watermark, any other as plain text.\n"
           "FILE is opened as 'velmora show' opens it; OUT must not be FILE, under any name.\n"
           "\"-\" as FILE reads a plain document from the standard input, as OUT writes to the\n"
           "standard output (the report then goes to the standard error).\n"
           "\n"
           "Characters that would arrive as \"?\" stop the command, each named with its line and\n"
           "column in FILE, and nothing is written: characters of FILE with no GBK form (every\n"
           "document is read in GBK) and, for Big5, characters that Big5 lacks (most simplified\n"
           "ones). A FILE whose text is UTF-8 but declares no encoding is refused: the client\n"
           "reads it as GBK. The client reads a BIG5 text unconverted, as GBK: convert to Big5\n"
           "only for other readers.\n"
           "\n"
           "  --encoding E    utf-8, gbk, utf-16 or big5\n"
           "  --allow-cut     write OUT even so, with \"?\" for the characters named\n" VELMORA_PASSWORD_HELP
           "\n" VELMORA_EXIT_HELP
           "\n"
           "Examples:\n"
           "  velmora convert broker.xml gbk.xml --encoding gbk      the plain text in GBK\n"
           "  velmora convert gbk.xml utf16.xml --encoding utf-16    and from there into UTF-16\n"
           "  velmora convert broker.xmb plain.xml --encoding utf-8  the encrypted form as UTF-8\n";
}

const char* DiffHelp() {
    return "Usage: velmora diff A B [--tag TAG] [--json] [--password PW]\n"
           "\n"
           "Compares two documents classification by classification, in the terms of 'velmora\n"
           "show': for each classification that differs, the rows added, removed and changed in\n"
           "each section (Site, VipSite, VipSite2, LoginMode, SecurityMode, Branch), the login\n"
           "options and the classification's own attributes that changed. Classifications are\n"
           "matched by QsTag, ignoring ASCII case; one found on one side only is added or\n"
           "removed. Values are compared as the documents hold them, so a change of encoding,\n"
           "of layout or of the file's form is no difference.\n"
           "\n"
           "A and B are opened as 'velmora show' opens FILE, each plain or encrypted (both under\n"
           "one password); one of them may be \"-\", a plain document on the standard input.\n"
           "\n"
           "  --tag TAG       compare only this classification (in either document)\n"
           "  --json          one JSON object: a and b (file, encrypted), same, and the\n"
           "                  classifications that differ\n" VELMORA_PASSWORD_HELP
           "\n"
           "Exit status, as diff(1): 0 no difference, 1 differences, 2 trouble (a document that\n"
           "does not load, a tag in neither document, a wrong command line).\n"
           "\n"
           "Examples:\n"
           "  velmora diff broker.xml broker.xmb            the plain and the encrypted form\n"
           "  velmora diff broker.xmb broker.xml --tag MDZQ --json\n"
           "                                                one classification, as JSON\n";
}

}  // namespace tool
}  // namespace velmora
