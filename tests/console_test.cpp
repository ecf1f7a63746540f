// The Windows build on a real console: run in one (under wine, one that a
// terminal gives it), it starts cartlog.exe on that same console and reads
// the screen back, characters and colours, and the console's state.
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e.h"
#include "tests/harness.h"
#include "tools/imagegen.h"

namespace {

std::wstring
Wide(const std::string &s)
{
	std::wstring w(s.size() + 1, L'\0');
	int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), &w[0],
	    (int)w.size());
	w.resize((size_t)(n > 0 ? n : 0));
	return w;
}

std::string
Utf8(const std::wstring &w)
{
	std::string s(w.size() * 3 + 1, '\0');
	int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &s[0],
	    (int)s.size(), nullptr, nullptr);
	s.resize((size_t)(n > 0 ? n : 0));
	return s;
}

HANDLE
Screen()
{
	return GetStdHandle(STD_OUTPUT_HANDLE);
}

// What a run may change of the console: its code pages and its modes.
struct ConsoleState {
	UINT OutputCP, InputCP;
	DWORD OutMode, InMode;
	WORD Attributes;
	bool operator==(const ConsoleState &o) const
	{
		return OutputCP == o.OutputCP && InputCP == o.InputCP &&
		    OutMode == o.OutMode && InMode == o.InMode &&
		    Attributes == o.Attributes;
	}
};

::std::ostream &
operator<<(::std::ostream &os, const ConsoleState &s)
{
	return os << "code pages " << s.OutputCP << "/" << s.InputCP << ", modes 0x"
	    << std::hex << s.OutMode << "/0x" << s.InMode << ", colours 0x" <<
	    s.Attributes << std::dec;
}

ConsoleState
StateNow()
{
	ConsoleState s = {};
	CONSOLE_SCREEN_BUFFER_INFO info;
	s.OutputCP = GetConsoleOutputCP();
	s.InputCP = GetConsoleCP();
	GetConsoleMode(Screen(), &s.OutMode);
	GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &s.InMode);
	if (GetConsoleScreenBufferInfo(Screen(), &info))
		s.Attributes = info.wAttributes;
	return s;
}

// Blanks the screen buffer and puts the cursor at its top left.
void
ClearScreen()
{
	CONSOLE_SCREEN_BUFFER_INFO info;
	ASSERT_TRUE(GetConsoleScreenBufferInfo(Screen(), &info));
	DWORD cells = (DWORD)info.dwSize.X * (DWORD)info.dwSize.Y, done;
	COORD home = { 0, 0 };
	FillConsoleOutputCharacterW(Screen(), L' ', cells, home, &done);
	FillConsoleOutputAttribute(Screen(), info.wAttributes, cells, home, &done);
	SetConsoleCursorPosition(Screen(), home);
}

// The screen's lines from the top to the cursor's line, each without the
// blanks that end it, in UTF-8, each followed by "\n".
std::string
ScreenText()
{
	CONSOLE_SCREEN_BUFFER_INFO info;
	if (!GetConsoleScreenBufferInfo(Screen(), &info))
		return "<no console>";
	std::string text;
	for (SHORT y = 0; y < info.dwCursorPosition.Y; y++) {
		std::wstring line((size_t)info.dwSize.X, L' ');
		DWORD got = 0;
		COORD at = { 0, y };
		ReadConsoleOutputCharacterW(Screen(), &line[0], (DWORD)line.size(), at, &got);
		line.resize(got);
		while (!line.empty() && line.back() == L' ')
			line.pop_back();
		text += Utf8(line) + "\n";
	}
	return text;
}

// The colours of the cells of line y from column x on, n of them.
std::vector<WORD>
ColoursAt(SHORT x, SHORT y, size_t n)
{
	std::vector<WORD> a(n);
	DWORD got = 0;
	COORD at = { x, y };
	ReadConsoleOutputAttribute(Screen(), a.data(), (DWORD)n, at, &got);
	a.resize(got);
	return a;
}

// Starts cartlog (or the tool built at path) on this console in dir with
// args, argv[0] being "cartlog", with its standard output to out when out
// is given.
PROCESS_INFORMATION
Start(const std::string &dir, const std::vector<std::string> &args,
    DWORD flags = 0, HANDLE out = nullptr, HANDLE err = nullptr,
    const char *path = CARTLOG_BIN)
{
	std::string bin = path[0] == '/' ? std::string("Z:") + path : path;
	std::string line = "cartlog";
	for (const auto &a : args)
		line += " " + a;	/* no name here needs quotes */
	std::wstring wline = Wide(line), wbin = Wide(bin), wdir = Wide(dir);
	STARTUPINFOW si = {};
	si.cb = sizeof si;
	if (out != nullptr) {
		si.dwFlags = STARTF_USESTDHANDLES;
		si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
		si.hStdOutput = out;
		si.hStdError = err != nullptr ? err : GetStdHandle(STD_ERROR_HANDLE);
	}
	PROCESS_INFORMATION pi = {};
	if (!CreateProcessW(wbin.c_str(), &wline[0], nullptr, nullptr, out != nullptr,
	    flags, nullptr, wdir.c_str(), &si, &pi))
		ADD_FAILURE() << "cannot start " << bin << ": error " << GetLastError();
	return pi;
}

// Waits for the run and returns its exit code.
DWORD
Finish(PROCESS_INFORMATION pi)
{
	DWORD code = 0xdead;
	if (pi.hProcess == nullptr)
		return code;
	WaitForSingleObject(pi.hProcess, RunTimeLimit * 1000);
	GetExitCodeProcess(pi.hProcess, &code);
	CloseHandle(pi.hProcess);
	CloseHandle(pi.hThread);
	return code;
}

DWORD
RunOnConsole(const std::string &dir, const std::vector<std::string> &args)
{
	return Finish(Start(dir, args));
}

class Console : public ::testing::Test {
protected:
	void SetUp() override
	{
		DWORD mode;
		if (!GetConsoleMode(Screen(), &mode))
			GTEST_SKIP() << "standard output is no console";
		before_ = StateNow();
		ClearScreen();
	}
	void TearDown() override
	{
		/* Every way out leaves the console as it found it. */
		EXPECT_EQ(StateNow(), before_);
	}
	ConsoleState before_ = {};
	TempDir d_;
};

const char *const kNames[] = { "café.nes", "ゼルダの伝説.nes", "Ελληνικά.nes" };

TEST_F(Console, NamesShowAsTypedAndFilesGetTheSameBytes)
{
	const std::string cols = "   |H...|  16kB|   8kB|";
	std::vector<std::string> args = { "-c" };
	std::string rows;
	for (const char *name : kNames) {
		WriteFile(d_ / name, MakeImage(Desc(1, 1)));
		args.push_back(name);
		rows += Row(name, cols);
	}
	EXPECT_EQ(RunOnConsole(d_.Path(), args), 0u);
	EXPECT_EQ(ScreenText(), Table(rows));
	/* And into a file: UTF-8, lines in CR LF. */
	RunResult r = RunCartlog(d_.Path(), args);
	EXPECT_EQ(r.Out, AsText(Table(rows)));
}

TEST_F(Console, NotesAreColouredWithoutEscapeCodes)
{
	WriteFile(d_ / "pad.nes", MakeImage(Desc(1, 1, 0, 1)));
	const std::vector<std::string> args = { "-ac", "pad.nes", "none.nes" };
	const std::string rows = Row("pad.nes", "   |H...|  16kB|   8kB|",
	    "[File is too long]") + RowStart("none.nes") + " Couldn't open file   |\n";
	EXPECT_EQ(RunOnConsole(d_.Path(), args), 0u);
	const std::string screen = ScreenText();
	EXPECT_EQ(screen, Table(rows));
	EXPECT_EQ(screen.find('\x1b'), std::string::npos);
	/* The note's stretch, its leading blank included, in magenta; the
	 * error message's in red; the rest as the console had it. */
	const WORD plain = before_.Attributes;
	const WORD magenta = (WORD)((plain & 0xf0) | FOREGROUND_RED | FOREGROUND_BLUE |
	    FOREGROUND_INTENSITY);
	const WORD red = (WORD)((plain & 0xf0) | FOREGROUND_RED | FOREGROUND_INTENSITY);
	const size_t note = std::string(" [File is too long]").size();
	EXPECT_EQ(ColoursAt(55, 3, note), std::vector<WORD>(note, magenta));
	EXPECT_EQ(ColoursAt(0, 3, 55), std::vector<WORD>(55, plain));
	EXPECT_EQ(ColoursAt(32, 4, 22), std::vector<WORD>(22, red));
	EXPECT_EQ(ColoursAt(54, 4, 1), std::vector<WORD>(1, plain));
	/* Into a file the escape codes go as the option says. */
	RunResult r = RunCartlog(d_.Path(), args);
	EXPECT_EQ(r.Out, AsText(Table(RowStart("pad.nes") +
	    "   |H...|  16kB|   8kB|\x1b[35m [File is too long]\x1b[0m\n" +
	    RowStart("none.nes") + "\x1b[31m Couldn't open file   \x1b[0m|\n")));
}

TEST_F(Console, ColourSequencesInANameColourNoMoreThanItsRow)
{
	/* Names that cannot be opened, each with bytes like the table's own
	 * colour sequences: ESC [ digits m is one, shown as nothing, and only
	 * 31 and 35 colour; anything else is shown as typed.  No colour
	 * outlasts its row, nor the run, without -a to put it back. */
	const WORD plain = before_.Attributes;
	const WORD red = (WORD)((plain & 0xf0) | FOREGROUND_RED | FOREGROUND_INTENSITY);
	const WORD magenta = (WORD)(red | FOREGROUND_BLUE);
	const struct {
		const char *name, *shown;
		WORD after;	/* the colour of what follows the sequence */
	} cases[] = {
		{ "a\x1b[#mB", "a\x1b[#mB", plain },	/* no digit */
		{ "a\x1b[/mB", "a\x1b[/mB", plain },	/* the byte before '0' */
		{ "a\x1b[:mB", "a\x1b[:mB", plain },	/* the byte after '9' */
		{ "a\x1b[3xB", "a\x1b[3xB", plain },	/* no 'm' */
		{ "a\x1b[mB", "aB", plain },
		{ "a\x1b[0mB", "aB", plain },
		{ "a\x1b[9mB", "aB", plain },
		{ "a\x1b[39mB", "aB", plain },
		{ "a\x1b[99999999999999mB", "aB", plain },
		{ "a\x1b[31mB", "aB", red },
		{ "a\x1b[35mB", "aB", magenta },
		{ "a\x1b[035mB", "aB", magenta },
	};
	std::vector<std::string> args, lines;
	std::string rows;
	for (const auto &c : cases) {
		args.push_back(c.name);
		std::string row = RowStart(c.name) + " Couldn't open file   |";
		lines.push_back(row.replace(2, strlen(c.name), c.shown));
		rows += lines.back() + "\n";
	}
	EXPECT_EQ(RunOnConsole(d_.Path(), args), 0u);
	EXPECT_EQ(ScreenText(), Table(rows));
	/* "| a" plain, then from "B" to the row's end as the sequence says;
	 * the row after begins plain. */
	for (size_t i = 0; i < lines.size(); i++) {
		const SHORT y = (SHORT)(3 + i);
		const size_t rest = lines[i].size() - 3;
		EXPECT_EQ(ColoursAt(0, y, 3), std::vector<WORD>(3, plain)) << cases[i].name;
		EXPECT_EQ(ColoursAt(3, y, rest), std::vector<WORD>(rest, cases[i].after))
		    << cases[i].name;
	}
	EXPECT_EQ(ColoursAt(0, (SHORT)(3 + lines.size()), 55), std::vector<WORD>(55, plain));
}

TEST_F(Console, TheLongestNameShowsWholeWithItsLineEnd)
{
	/* Near the most that a command line holds, in characters of three
	 * bytes each: a row of 66,000 bytes, shown whole, then the foot. */
	std::string name;
	for (int i = 0; i < 22000; i++)
		name += "\u20ac";
	name += ".nes";
	EXPECT_EQ(RunOnConsole(d_.Path(), { name }), 0u);
	std::string screen = ScreenText();
	ASSERT_GE(screen.size(), sizeof kBorder);
	EXPECT_EQ(screen.substr(screen.size() - (sizeof kBorder - 1)), kBorder);
	screen.resize(screen.size() - (sizeof kBorder - 1));
	std::string squeezed;
	for (char ch : screen)
		if (ch != ' ' && ch != '\n')
			squeezed += ch;
	const std::string tail = "\u20ac\u20ac.nes|Couldn'topenfile|";
	ASSERT_GE(squeezed.size(), tail.size());
	EXPECT_EQ(squeezed.substr(squeezed.size() - tail.size()), tail);
}

TEST_F(Console, TheUsageTextShowsAndChangesNothing)
{
	EXPECT_EQ(RunOnConsole(d_.Path(), {}), 1u);
	EXPECT_EQ(ScreenText().substr(0, 28), "CARTLOG .NES File Processor\n");
}

BOOL WINAPI
Survive(DWORD)
{
	return TRUE;	/* the Ctrl+C is for the tool */
}

TEST_F(Console, CtrlCInMidRunLeavesTheConsoleAsItWas)
{
	/* Whoever runs this gives the tool the terminal's Ctrl+C when asked. */
	const char *ask = getenv("CARTLOG_CTRL_C_FILE");
	if (ask == nullptr)
		GTEST_SKIP() << "nobody at the terminal to type Ctrl+C";
	std::vector<std::string> args = { "-acp" };
	for (int i = 0; i < 400; i++) {
		std::string name = "G" + std::to_string(i) + ".nes";
		WriteFile(d_ / name, MakeImage(Desc(16, 1, 0, 1)));
		args.push_back(name);
	}
	SetConsoleCtrlHandler(Survive, TRUE);
	PROCESS_INFORMATION pi = Start(d_.Path(), args);
	/* Once a few rows are there, with their notes. */
	for (int i = 0; i < 1000 && ScreenText().find("| G3.nes") == std::string::npos; i++)
		Sleep(10);
	EXPECT_NE(ScreenText().find("| G3.nes"), std::string::npos);
	WriteFile(std::string("Z:") + ask, "cartlog -acp G0.nes ");
	Finish(pi);
	SetConsoleCtrlHandler(Survive, FALSE);
	const std::string screen = ScreenText();
	EXPECT_EQ(screen.find("| G399.nes"), std::string::npos) << "it was not cut short";
}

TEST_F(Console, CtrlCJustAsAColourIsSetLeavesTheConsoleAsItWas)
{
	/* The tool built to wait right after it sets the console's colour,
	 * until a Ctrl+C ends it: the instant at which the colours to put
	 * back must already be known. */
	const char *ask = getenv("CARTLOG_CTRL_C_FILE");
	if (ask == nullptr)
		GTEST_SKIP() << "nobody at the terminal to type Ctrl+C";
	WriteFile(d_ / "pad.nes", MakeImage(Desc(1, 1, 0, 1)));
	SetConsoleCtrlHandler(Survive, TRUE);
	PROCESS_INFORMATION pi = Start(d_.Path(), { "-ac", "pad.nes" }, 0, nullptr,
	    nullptr, CARTLOG_PAUSED_BIN);
	EXPECT_TRUE(WaitFor([&] { return Exists(d_ / "coloured"); }, RunTimeLimit));
	WriteFile(std::string("Z:") + ask, "cartlog -ac pad.nes");
	Finish(pi);
	SetConsoleCtrlHandler(Survive, FALSE);
	/* Ended there, before the note that the colour was for. */
	EXPECT_EQ(ScreenText().find("[File is too long]"), std::string::npos);
	EXPECT_EQ(StateNow().Attributes, before_.Attributes);
}

TEST(Pipes, AReaderThatLeftIsABrokenPipe)
{
	TempDir d;
	std::vector<std::string> args = { "-c" };
	for (int i = 0; i < 200; i++) {
		std::string name = "G" + std::to_string(i) + ".nes";
		WriteFile(d / name, MakeImage(Desc(1, 1)));
		args.push_back(name);
	}
	SECURITY_ATTRIBUTES sa = { sizeof sa, nullptr, TRUE };
	HANDLE rd, wr;
	ASSERT_TRUE(CreatePipe(&rd, &wr, &sa, 0));
	CloseHandle(rd);
	std::wstring errp = Wide(d / "err");
	HANDLE err = CreateFileW(errp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa,
	    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
	ASSERT_NE(err, INVALID_HANDLE_VALUE);
	PROCESS_INFORMATION pi = Start(d.Path(), args, 0, wr, err);
	CloseHandle(wr);
	CloseHandle(err);
	EXPECT_EQ(Finish(pi), 1u);
	EXPECT_EQ(ReadFile(d / "err"), "cartlog: stdout: Broken pipe\r\n");
}

}  // namespace
