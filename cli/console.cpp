#include "cli/console.h"

#include <errno.h>
#include <stdarg.h>

#ifdef _WIN32
#include <io.h>
#include <string.h>
#include <windows.h>
#endif

/* Writes text to a stream, noting its first failure while errno still
 * says why; later ones leave the first reason alone. */
static void
ToStream(Stream *out, const char *fmt, va_list ap)
{
	int was = ferror(out->File);

	errno = 0;
	(void)vfprintf(out->File, fmt, ap);
	if (!was && ferror(out->File))
		NoteWriteError(out, errno);
}

#ifndef _WIN32
void
Print(Stream *out, const char *fmt, ...)
{
	va_list ap;

	va_start(ap, fmt);
	ToStream(out, fmt, ap);
	va_end(ap);
}
#else
void (*ColourSetHook)(void);

/*
 * One piece of text at a time, in UTF-8 and then in UTF-16 with every line
 * end made CR LF: room for a whole Windows command line (32767 UTF-16
 * units, at most three bytes each) and the row around it.
 */
enum { TextMax = 1 << 17 };
static char Text[TextMax];
static wchar_t Wide[2 * TextMax];

/* The console's colours before the first note was coloured, and whether
 * they are to be put back: set before the console's colour changes, so
 * that whatever instant a Ctrl+C comes, the colours it finds to restore
 * are the console's own. */
static HANDLE Painted;
static WORD Plain;
static volatile LONG Coloured;

/* Puts the console's colours back; also from the handler of Ctrl+C,
 * Ctrl+Break and the window's closing, which run on a thread of their own. */
static void
Unpaint(void)
{
	if (InterlockedExchange(&Coloured, 0))
		(void)SetConsoleTextAttribute(Painted, Plain);
}

static BOOL WINAPI
OnControl(DWORD)
{
	Unpaint();
	return FALSE;	/* and the run ends as it would have */
}

/* The console that out writes to, or NULL when it is a file or a pipe. */
static HANDLE
ConsoleOf(FILE *out)
{
	HANDLE h = (HANDLE)_get_osfhandle(_fileno(out));
	DWORD mode;

	if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode))
		return NULL;
	return h;
}

/* Writes the n bytes at s to console h as characters.  Returns 0, or -1
 * when the console took only part of them, or none: the rest is not sent. */
static int
WriteChars(HANDLE h, const char *s, int n)
{
	int w = 0;

	for (int i = 0; i < n;) {
		int j = i;
		while (j < n && s[j] != '\n')
			j++;
		if (j > i)
			w += MultiByteToWideChar(CP_UTF8, 0, s + i, j - i,
			    Wide + w, 2 * TextMax - 2 - w);
		if (j < n) {
			Wide[w++] = L'\r';
			Wide[w++] = L'\n';
			j++;
		}
		i = j;
	}
	for (int done = 0; done < w;) {
		DWORD put = 0;
		if (!WriteConsoleW(h, Wide + done, (DWORD)(w - done), &put,
		    NULL) || put == 0)
			return -1;
		done += (int)put;
	}
	return 0;
}

/* Colours the text that follows as the sequence ESC [ code m asks: 31 red,
 * 35 magenta, 0 back to the console's own.  Any other code, which the
 * table never writes and only a file name can hold, changes nothing. */
static void
Paint(HANDLE h, int code)
{
	CONSOLE_SCREEN_BUFFER_INFO info;
	WORD fg;

	if (code == 0) {
		Unpaint();
		return;
	}
	if (code != 31 && code != 35)
		return;
	fg = FOREGROUND_RED | FOREGROUND_INTENSITY |
	    (code == 35 ? FOREGROUND_BLUE : 0);
	if (!Coloured) {
		if (!GetConsoleScreenBufferInfo(h, &info))
			return;
		if (Painted == NULL)
			(void)SetConsoleCtrlHandler(OnControl, TRUE);
		Painted = h;
		Plain = info.wAttributes;
		(void)InterlockedExchange(&Coloured, 1);
	}
	/* The background stays the console's. */
	(void)SetConsoleTextAttribute(h, (WORD)((Plain & 0xf0) | fg));
	if (ColourSetHook != NULL)
		ColourSetHook();
}

/* Tells whether a colour sequence ESC [ digits m begins text[i], of n
 * bytes; *code is then its code and *end where it ends. */
static int
SequenceAt(const char *text, int i, int n, int *code, int *end)
{
	int j = i + 2;

	if (i + 2 >= n || text[i] != '\x1b' || text[i + 1] != '[')
		return 0;
	*code = 0;
	for (; j < n && text[j] >= '0' && text[j] <= '9'; j++)
		if (*code < 1000)	/* past any code of colour */
			*code = *code * 10 + (text[j] - '0');
	if (j >= n || text[j] != 'm')
		return 0;
	*end = j + 1;
	return 1;
}

/* Writes text to console h, turning the colour sequences into colours; a
 * colour lasts to the end of the text, since each piece of the table that
 * sets one also puts it back, and what a file name holds must not colour
 * the rest of the table, nor the console after the run.  Returns 0, or -1
 * at the first write that fails. */
static int
ToConsole(HANDLE h, const char *text, int n)
{
	int from = 0, i = 0, code = 0, end = 0;

	while (i < n) {
		if (!SequenceAt(text, i, n, &code, &end)) {
			i++;
			continue;
		}
		if (WriteChars(h, text + from, i - from) != 0)
			return -1;
		Paint(h, code);
		from = i = end;
	}
	int failed = WriteChars(h, text + from, n - from);
	Unpaint();
	return failed;
}

void
Print(Stream *out, const char *fmt, ...)
{
	va_list ap;
	HANDLE h = ConsoleOf(out->File);
	int n;

	va_start(ap, fmt);
	if (h == NULL) {
		ToStream(out, fmt, ap);
		va_end(ap);
		return;
	}
	n = vsnprintf(Text, sizeof Text, fmt, ap);
	va_end(ap);
	/* A console that failed once has lost text: what follows would only
	 * be out of place. */
	if (n < 0 || out->Failed)
		return;
	if (n >= (int)sizeof Text)
		n = (int)sizeof Text - 1;
	/* Whatever the stream still holds goes first. */
	(void)fflush(out->File);
	if (ToConsole(h, Text, n) != 0) {
		errno = GetLastError() == ERROR_NO_DATA ? EPIPE : EIO;
		NoteWriteError(out, errno);
	}
}
#endif
