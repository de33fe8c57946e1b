// Windows: velmora.exe started with wide (Chinese) arguments, its output into files and onto
// a console. Run under Wine in code page 1252 and in 936 with the output into files, and once
// more with a console of its own (tests/tools/wine-console-run.sh), where the console cases
// run; without a console they skip, unless VELMORA_REQUIRE_CONSOLE is set.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/scratch_folder.h"

namespace velmora {
namespace {

// Texts as UTF-8 bytes and as UTF-16, written out so the source's own encoding never counts.
const char kMingDeUtf8[] = "\xE6\x98\x8E\xE5\xBE\xB7\xE8\xAF\x81\xE5\x88\xB8";  // 明德证券
const wchar_t kMingDe[] = L"\u660E\u5FB7\u8BC1\u5238";
const wchar_t kChengYunName[] = L"\u8AA0\u904B\u6E2C\u8A66.xml";  // 誠運測試: GBK D5 5C DF 5C ..
const char kChengYunUtf8[] = "\xE8\xAA\xA0\xE9\x81\x8B\xE6\xB8\xAC\xE8\xA9\xA6.xml";
const wchar_t kHangulName[] = L"\uD55C\uAE00.xmb";  // 한글: in no ANSI code page of ours
const wchar_t kZhongXin[] = L"\u4E2D\u4FE1";        // 中信, a QsTag
const char kZhongXinUtf8[] = "\xE4\xB8\xAD\xE4\xBF\xA1";

std::wstring Widen(const char* utf8) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], units);
    wide.resize(static_cast<size_t>(units > 0 ? units - 1 : 0));
    return wide;
}

// A path of the build (a Unix path under Wine) as a DOS path.
std::wstring DosPath(const char* path) {
    std::wstring wide = Widen(path);
    if (!wide.empty() && wide[0] == L'/')
        wide = L"Z:" + wide;
    for (wchar_t& c : wide) {
        if (c == L'/')
            c = L'\\';
    }
    return wide;
}

std::string ReadWide(const std::wstring& path) {
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void WriteWide(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The names in a folder.
std::vector<std::wstring> ListFolder(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// The scratch folder's path of name, wide: the names of these tests have no ANSI form.
std::wstring WideFile(const testkit::ScratchFolder& scratch, const std::wstring& name) {
    return (scratch.Path() / name).wstring();
}

struct ToolRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out;  // the bytes written into the output file (none when onto a console)
    std::string err;
};

HANDLE InheritableFile(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS, 0, nullptr);
}

// Where a run's standard output and error go: into files of the scratch folder, or onto the
// console given.
struct Streams {
    HANDLE outConsole = nullptr;
    HANDLE errConsole = nullptr;
};

// Runs velmora.exe with the wide command line args.
ToolRun RunTool(const testkit::ScratchFolder& scratch, const std::wstring& args,
                Streams streams = Streams()) {
    ToolRun run;
    const std::wstring outPath = WideFile(scratch, L"tool.out");
    const std::wstring errPath = WideFile(scratch, L"tool.err");
    HANDLE out = streams.outConsole != nullptr ? streams.outConsole : InheritableFile(outPath);
    HANDLE err = streams.errConsole != nullptr ? streams.errConsole : InheritableFile(errPath);
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
    std::wstring command = L"\"" + DosPath(VELMORA_TOOL_PATH) + L"\" " + args;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
        if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &run.exitCode);
        else
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(in);
    if (streams.outConsole == nullptr) {
        CloseHandle(out);
        run.out = ReadWide(outPath);
    }
    if (streams.errConsole == nullptr) {
        CloseHandle(err);
        run.err = ReadWide(errPath);
    }
    return run;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::string SampleText() { return ReadWide(DosPath(VELMORA_SAMPLE_XML)); }

bool InCodePage936() { return GetACP() == 936; }

TEST(WinToolArgumentsTest, RedirectedOutputIsUtf8) {
    const testkit::ScratchFolder scratch("tool-console");
    const std::wstring doc = WideFile(scratch, L"sample.xml");
    WriteWide(doc, SampleText());
    const ToolRun run = RunTool(scratch, L"show " + Quoted(doc));
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_TRUE(Contains(run.out, std::string(kMingDeUtf8) + " ")) << run.out;
}

TEST(WinToolArgumentsTest, GbkFileNameReachesTheLibraryWhole) {
    // 誠 and 運 end in the byte 0x5C in GBK: a path cut by bytes would break there.
    const testkit::ScratchFolder scratch("tool-console");
    const std::wstring doc = WideFile(scratch, kChengYunName);
    WriteWide(doc, SampleText());
    const ToolRun show = RunTool(scratch, L"show " + Quoted(doc));
    const ToolRun encrypt = RunTool(scratch, L"encrypt " + Quoted(doc) + L" " +
                                                 Quoted(doc.substr(0, doc.size() - 4) + L".xmb"));
    if (!InCodePage936()) {
        // The ANSI code page has no form for the name: refused, and nothing written.
        for (const ToolRun* run : {&show, &encrypt}) {
            EXPECT_EQ(1u, run->exitCode);
            EXPECT_TRUE(Contains(run->err, kChengYunUtf8)) << run->err;
            EXPECT_TRUE(Contains(run->err, "code page " + std::to_string(GetACP()))) << run->err;
            EXPECT_TRUE(run->out.empty()) << run->out;
        }
        // Only the document and the tool's two outputs.
        EXPECT_EQ(3u, ListFolder(scratch.Path().wstring()).size());
        return;
    }
    ASSERT_EQ(0u, show.exitCode) << show.err;
    EXPECT_TRUE(Contains(show.out, std::string(kChengYunUtf8) + " (plain)")) << show.out;
    EXPECT_TRUE(Contains(show.out, kMingDeUtf8)) << show.out;
    ASSERT_EQ(0u, encrypt.exitCode) << encrypt.err;
    const std::wstring xmb = doc.substr(0, doc.size() - 4) + L".xmb";
    EXPECT_TRUE(Exists(xmb));
    const ToolRun shown = RunTool(scratch, L"show " + Quoted(xmb));
    ASSERT_EQ(0u, shown.exitCode) << shown.err;
    EXPECT_TRUE(Contains(shown.out, kMingDeUtf8)) << shown.out;
}

TEST(WinToolArgumentsTest, EditOfAGbkNamedFileKeepsItsBackupBesideIt) {
    const testkit::ScratchFolder scratch("tool-console");
    const std::wstring doc = WideFile(scratch, kChengYunName);
    const std::string before = SampleText();
    WriteWide(doc, before);
    const std::wstring csv = WideFile(scratch, L"hosts.csv");
    WriteWide(csv,
              "Name,Address,Port,Weight,HostType,areas,yybids\n"
              "\xE4\xB8\xBB\xE7\xAB\x99,203.0.113.10,7710,10,0,,\n");  // 主站
    const ToolRun run =
        RunTool(scratch, L"hosts set " + Quoted(doc) + L" --tag MDZQ --list site --backup --from " +
                             Quoted(csv));
    if (!InCodePage936()) {
        EXPECT_EQ(1u, run.exitCode);
        EXPECT_TRUE(Contains(run.err, std::string(kChengYunUtf8) + ": the name has characters"))
            << run.err;
        EXPECT_EQ(before, ReadWide(doc));
        EXPECT_EQ(4u, ListFolder(scratch.Path().wstring()).size());  // no backup, no lock file
        return;
    }
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_TRUE(Contains(run.out, std::string(kChengYunUtf8) + " (plain)")) << run.out;
    EXPECT_TRUE(Contains(run.out, std::string(kChengYunUtf8) + ".bak")) << run.out;
    EXPECT_EQ(before, ReadWide(doc + L".bak"));
    const ToolRun hosts = RunTool(scratch, L"hosts " + Quoted(doc) + L" --tag MDZQ --csv");
    ASSERT_EQ(0u, hosts.exitCode) << hosts.err;
    EXPECT_TRUE(Contains(hosts.out, "\xE4\xB8\xBB\xE7\xAB\x99,203.0.113.10,7710")) << hosts.out;
}

// Chinese file names in code page 936 reach every command whole and come back in messages
// and JSON once in UTF-8: classification add finds the file, its "already exists" names it,
// check --json and diff --json give its name as it is.
TEST(WinToolArgumentsTest, ChineseFileNamesInEveryMessage) {
    if (!InCodePage936())
        return;  // these names have no form in the ANSI code page
    struct Name {
        const wchar_t* wide;
        const char* utf8;
    };
    const Name names[] = {
        {L"\u914D\u7F6E.xml", "\xE9\x85\x8D\xE7\xBD\xAE.xml"},                    // 配置
        {L"\u8BC1\u5238.xml", "\xE8\xAF\x81\xE5\x88\xB8.xml"},                    // 证券
        {L"\u8425\u4E1A\u90E8.xml", "\xE8\x90\xA5\xE4\xB8\x9A\xE9\x83\xA8.xml"},  // 营业部
        {kChengYunName, kChengYunUtf8},
    };
    for (const Name& name : names) {
        SCOPED_TRACE(name.utf8);
        const testkit::ScratchFolder scratch("tool-names");
        const std::wstring doc = WideFile(scratch, name.wide);
        WriteWide(doc, SampleText());
        const ToolRun add = RunTool(scratch, L"classification add " + Quoted(doc) + L" --tag NEWQ");
        EXPECT_EQ(0u, add.exitCode) << add.err;
        EXPECT_TRUE(Contains(add.out, std::string(name.utf8) + " (plain)")) << add.out;
        const ToolRun again =
            RunTool(scratch, L"classification add " + Quoted(doc) + L" --tag NEWQ");
        EXPECT_EQ(1u, again.exitCode);
        EXPECT_TRUE(Contains(again.err,
                             std::string(name.utf8) + ": classification \"NEWQ\" already exists"))
            << again.err;
        const ToolRun check = RunTool(scratch, L"check " + Quoted(doc) + L" --json");
        EXPECT_TRUE(Contains(check.out, std::string(name.utf8) + "\",")) << check.out;
        const ToolRun diff =
            RunTool(scratch, L"diff " + Quoted(doc) + L" " + Quoted(doc) + L" --json");
        EXPECT_EQ(0u, diff.exitCode) << diff.err;
        EXPECT_TRUE(Contains(diff.out, std::string(name.utf8) + "\",")) << diff.out;
    }
}

TEST(WinToolArgumentsTest, NameOutsideTheAnsiCodePageIsRefusedAndNoOtherFileWritten) {
    const testkit::ScratchFolder scratch("tool-console");
    const std::wstring doc = WideFile(scratch, L"plain.xml");
    WriteWide(doc, SampleText());
    const std::wstring xmb = WideFile(scratch, kHangulName);
    const ToolRun run = RunTool(scratch, L"encrypt " + Quoted(doc) + L" " + Quoted(xmb));
    EXPECT_EQ(1u, run.exitCode);
    EXPECT_TRUE(Contains(run.err, "\xED\x95\x9C\xEA\xB8\x80.xmb: the name has characters"))
        << run.err;
    EXPECT_FALSE(Exists(xmb));
    // Nothing under a look-alike name either: only the document and the tool's two outputs.
    EXPECT_EQ(3u, ListFolder(scratch.Path().wstring()).size());
}

TEST(WinToolArgumentsTest, ChineseTagArrivesWholeInAnyCodePage) {
    const testkit::ScratchFolder scratch("tool-console");
    std::string text = SampleText();
    const size_t tag = text.find("QsTag=\"MDZQ\"");
    ASSERT_NE(std::string::npos, tag);
    text.replace(tag, 12, std::string("QsTag=\"") + kZhongXinUtf8 + "\"");
    const std::wstring doc = WideFile(scratch, L"tagged.xml");
    WriteWide(doc, text);
    const ToolRun run =
        RunTool(scratch, L"hosts " + Quoted(doc) + L" --tag " + kZhongXin + L" --json");
    ASSERT_EQ(0u, run.exitCode) << run.err;
    EXPECT_TRUE(Contains(run.out, kZhongXinUtf8)) << run.out;
    const ToolRun missing =
        RunTool(scratch, L"hosts " + Quoted(doc) + L" --tag " + kZhongXin + L"X --list vip");
    EXPECT_EQ(1u, missing.exitCode);
    EXPECT_TRUE(Contains(missing.err, std::string(kZhongXinUtf8) + "X")) << missing.err;
}

TEST(WinToolArgumentsTest, PasswordOptionGivesTheKeyOfTheSamePasswordInTheEnvironment) {
    // A password the ANSI code page holds: from the wide command line it is given in that code
    // page, as the environment gives VELMORA_PASSWORD, so both open one document.
    const wchar_t* password = InCodePage936() ? L"\u5BC6\u7801" : L"caf\u00E9";  // 密码, café
    const testkit::ScratchFolder scratch("tool-console");
    const std::wstring doc = WideFile(scratch, L"plain.xml");
    WriteWide(doc, SampleText());
    const std::wstring xmb = WideFile(scratch, L"locked.xmb");
    const ToolRun encrypt = RunTool(
        scratch, L"encrypt " + Quoted(doc) + L" " + Quoted(xmb) + L" --password " + password);
    ASSERT_EQ(0u, encrypt.exitCode) << encrypt.err;
    ASSERT_TRUE(SetEnvironmentVariableW(L"VELMORA_PASSWORD", password));
    const ToolRun show = RunTool(scratch, L"show " + Quoted(xmb));
    SetEnvironmentVariableW(L"VELMORA_PASSWORD", nullptr);
    ASSERT_EQ(0u, show.exitCode) << show.err;
    EXPECT_TRUE(Contains(show.out, kMingDeUtf8)) << show.out;
    const ToolRun wrong = RunTool(scratch, L"show " + Quoted(xmb) + L" --password cafe");
    EXPECT_EQ(1u, wrong.exitCode);
}

// The process's console, or null when it has none; with VELMORA_REQUIRE_CONSOLE set, having
// none is a failure.
HANDLE OpenConsole() {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode))
        return console;
    if (console != INVALID_HANDLE_VALUE)
        CloseHandle(console);
    return nullptr;
}

// Blanks the console and puts its cursor at the top.
void ClearConsole(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
    DWORD written = 0;
    const COORD origin = {0, 0};
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    FillConsoleOutputCharacterW(console, L' ', cells, origin, &written);
    SetConsoleCursorPosition(console, origin);
}

// The characters on the console, row by row, trailing blanks kept.
std::wstring ConsoleText(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info))
        return std::wstring();
    std::wstring text(static_cast<size_t>(info.dwSize.X) * static_cast<size_t>(info.dwSize.Y),
                      L' ');
    DWORD got = 0;
    const COORD origin = {0, 0};
    ReadConsoleOutputCharacterW(console, &text[0], static_cast<DWORD>(text.size()), origin, &got);
    text.resize(got);
    return text;
}

class WinToolConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_console = OpenConsole();
        if (m_console == nullptr) {
            if (std::getenv("VELMORA_REQUIRE_CONSOLE") != nullptr)
                FAIL() << "no console, though the run was given one";
            GTEST_SKIP() << "no console: runs under tests/tools/wine-console-run.sh";
        }
        ClearConsole(m_console);
    }
    void TearDown() override {
        if (m_console != nullptr)
            CloseHandle(m_console);
    }
    HANDLE m_console = nullptr;
};

TEST_F(WinToolConsoleTest, OutputShowsAsWideCharacters) {
    const testkit::ScratchFolder scratch("tool-console");
    const std::wstring doc = WideFile(scratch, L"sample.xml");
    WriteWide(doc, SampleText());
    const ToolRun run =
        RunTool(scratch, L"show " + Quoted(doc) + L" --tag MDZQ", {m_console, m_console});
    ASSERT_EQ(0u, run.exitCode);
    const std::wstring shown = ConsoleText(m_console);
    // Bytes written to the console would be read in its own code page, not as UTF-8.
    EXPECT_NE(std::wstring::npos, shown.find(std::wstring(L"classification: ") + kMingDe));
    EXPECT_NE(std::wstring::npos,
              shown.find(L"\u4E0A\u6D77\u7535\u4FE1\u4E3B\u7AD9"));  // 上海电信主站
}

TEST_F(WinToolConsoleTest, ErrorsShowAsWideCharacters) {
    const testkit::ScratchFolder scratch("tool-console");
    const std::wstring missing = WideFile(scratch, std::wstring(kZhongXin) + L".xml");
    const ToolRun run = RunTool(scratch, L"show " + Quoted(missing), {m_console, m_console});
    EXPECT_EQ(1u, run.exitCode);
    const std::wstring shown = ConsoleText(m_console);
    EXPECT_NE(std::wstring::npos, shown.find(std::wstring(kZhongXin) + L".xml: "));
}

TEST_F(WinToolConsoleTest, OutputIntoAFileStaysUtf8WhileErrorsGoOntoTheConsole) {
    const testkit::ScratchFolder scratch("tool-console");
    const std::wstring doc = WideFile(scratch, L"sample.xml");
    WriteWide(doc, SampleText());
    const ToolRun listed = RunTool(scratch, L"show " + Quoted(doc), {nullptr, m_console});
    ASSERT_EQ(0u, listed.exitCode);
    EXPECT_TRUE(Contains(listed.out, std::string(kMingDeUtf8) + " ")) << listed.out;
    const ToolRun failed =
        RunTool(scratch, L"show " + Quoted(doc) + L" --tag " + kZhongXin, {nullptr, m_console});
    EXPECT_EQ(1u, failed.exitCode);
    const std::wstring shown = ConsoleText(m_console);
    EXPECT_NE(std::wstring::npos, shown.find(std::wstring(L"\"") + kZhongXin + L"\" not found"));
    EXPECT_EQ(std::wstring::npos, shown.find(kMingDe));  // the listing went into the file
}

}  // namespace
}  // namespace velmora
