// Console layer on a POSIX terminal: termios raw input, ANSI escape sequences
// for the cursor and blanking, a shadow cursor, key decoding and the CP932
// conversion of console text.
#include "host/console.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <strings.h>

#include <cstdlib>
#include <cstring>

int console_in = 0;
int console_out = 1;
int console_err = 2;

namespace {

bool is_lead_byte(int b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); }
bool is_trail_byte(int b) { return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfc); }

[[noreturn]] void console_fail(const char* text, int err) {
    std::fprintf(stderr, text, err);
    std::exit(6);
}

// ---------------------------------------------------------------------------
// Terminal mode
// ---------------------------------------------------------------------------
termios saved_mode;
volatile sig_atomic_t raw_mode_set = 0;
volatile sig_atomic_t cursor_hidden = 0;

constexpr int fatal_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int fatal_signal_count = sizeof fatal_signals / sizeof fatal_signals[0];
struct sigaction previous_actions[fatal_signal_count];

// Puts the terminal back as it was and passes the signal on to the action that
// was in force before: a fault signal is raised again by the faulting
// instruction on return, any other signal is raised here.
void on_fatal_signal(int sig, siginfo_t* info, void*) {
    if (raw_mode_set) tcsetattr(console_in, TCSANOW, &saved_mode);
    if (cursor_hidden) {
        static const char show[] = "\x1b[?25h";
        ssize_t r = write(console_out, show, sizeof show - 1);
        (void)r;
    }
    for (int i = 0; i < fatal_signal_count; ++i)
        if (fatal_signals[i] == sig) sigaction(sig, &previous_actions[i], nullptr);
    bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE) && info && info->si_code > 0;
    if (!fault) raise(sig);
}

void install_restore_handlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(reset_console_win32);
    struct sigaction act {};
    act.sa_sigaction = on_fatal_signal;
    act.sa_flags = SA_SIGINFO;
    sigemptyset(&act.sa_mask);
    for (int i = 0; i < fatal_signal_count; ++i) {
        sigaction(fatal_signals[i], nullptr, &previous_actions[i]);
        if (previous_actions[i].sa_handler == SIG_IGN) continue;  // e.g. SIGHUP under nohup
        sigaction(fatal_signals[i], &act, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Screen
// ---------------------------------------------------------------------------
// Shadow cursor, 0-based; shadow_col equal to the width means the last column
// was just written and the next character wraps.
int shadow_row = 0;
int shadow_col = 0;

// The size of the terminal on fd: 80x24 when it reports none or fd is not a
// terminal. False when fd is not a terminal; other failures end the process.
bool window_size(int fd, int* w, int* h, const char* fail_text) {
    winsize ws {};
    bool tty = true;
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0) {
        if (errno != ENOTTY) console_fail(fail_text, errno);
        tty = false;
    }
    *w = ws.ws_col ? std::min<int>(ws.ws_col, 32767) : 80;
    *h = ws.ws_row ? std::min<int>(ws.ws_row, 32767) : 24;
    return tty;
}

// The screen record with the shadow cursor. False when fd is not a terminal:
// the operations then keep the shadow cursor but write nothing.
bool screen_info(int fd, ScreenInfo* s, const char* fail_text) {
    int w, h;
    bool tty = window_size(fd, &w, &h, fail_text);
    shadow_row = std::min(shadow_row, h - 1);
    shadow_col = std::min(shadow_col, w);
    s->width = static_cast<short>(w);
    s->height = static_cast<short>(h);
    s->column = static_cast<short>(std::min(shadow_col, w - 1));
    s->row = static_cast<short>(shadow_row);
    s->window_top = 0;
    s->window_bottom = static_cast<short>(h - 1);
    return tty;
}

// Collects escape output for one host step and writes it; a failed write ends
// the process with that step's text.
struct Emitter {
    int fd;
    bool live;     // false: fd is not a terminal, nothing is written
    const char* fail_text;
    int col, row;  // where the terminal cursor is after what was emitted
    char buf[128];
    int len = 0;

    Emitter(int fd_, bool live_, const char* fail_text_, int col_ = 0, int row_ = 0)
        : fd(fd_), live(live_), fail_text(fail_text_), col(col_), row(row_) {}

    void flush() {
        int done = live ? 0 : len;
        while (done < len) {
            ssize_t r = write(fd, buf + done, static_cast<size_t>(len - done));
            if (r < 0) {
                if (errno == EINTR) continue;
                console_fail(fail_text, errno);
            }
            done += static_cast<int>(r);
        }
        len = 0;
    }
    void put(const char* fmt, int a = 0, int b = 0) {
        if (len > 96) flush();
        len += std::snprintf(buf + len, sizeof buf - static_cast<size_t>(len), fmt, a, b);
    }
    void move_to(int c, int r) {
        if (c == col && r == row) return;
        if (r != row) put("\x1b[%d;%dH", r + 1, c + 1);
        else if (c == 0) put("\r");
        else put("\x1b[%dG", c + 1);
        col = c;
        row = r;
    }
};

// False when fd is not a terminal (nothing written).
bool write_sequence(int fd, const char* seq, const char* get_text, const char* set_text) {
    int w, h;
    if (!window_size(fd, &w, &h, get_text)) return false;
    Emitter e {fd, true, set_text};
    e.put(seq);
    e.flush();
    return true;
}

// The failure text of the host call call made by the function host.
void host_fail_text(char (&text)[96], const char* host, const char* call) {
    std::snprintf(text, sizeof text, "%s(): %s() error - %%d\n", host, call);
}

// Blanks the extent of op (the count is cut at the end of the buffer, as the
// host's fill does) and sets the cursor as the extent says; host names the
// function in the failure texts.
void blank(int fd, BlankOp op, const char* host) {
    char get_text[96], fill_text[96], set_text[96];
    host_fail_text(get_text, host, "GetConsoleScreenBufferInfo");
    host_fail_text(fill_text, host, "FillConsoleOutputCharacter");
    host_fail_text(set_text, host, "SetConsoleScreenBufferInfo");
    ScreenInfo s;
    bool tty = screen_info(fd, &s, get_text);
    BlankExtent x = blank_extent(op, s);
    Emitter e {fd, tty, fill_text, s.column, s.row};
    const int w = s.width;
    const int total = w * s.height;
    const int start = x.start_row * w + x.start_column;
    const int end = std::min(start + std::max(x.count, 0), total);
    if (end > start) {
        e.move_to(x.start_column, x.start_row);
        const int row_end = (x.start_row + 1) * w;
        if (end <= row_end) {
            if (end == row_end) e.put("\x1b[K");
            else e.put("\x1b[%dX", end - start);
        } else {
            // A terminal's buffer is its window: an extent that leaves its
            // first row runs from the start of a row to the end of the screen.
            e.put("\x1b[J");
        }
    }
    e.flush();
    e.fail_text = set_text;
    e.move_to(x.cursor_column, x.cursor_row);
    e.flush();
    shadow_col = x.cursor_column;
    shadow_row = x.cursor_row;
}

// Follows what the terminal does with bytes written to it: CP932 double-byte
// characters take two cells, LF starts a new line (output processing is on),
// a full row wraps before the next character, the bottom row scrolls.
struct Tracker {
    enum State { Plain, Lead, Esc, Csi } state = Plain;

    static void line_feed(int h) {
        shadow_col = 0;
        if (shadow_row < h - 1) ++shadow_row;
    }
    static void put_cells(int k, int w, int h) {
        if (shadow_col + k > w) line_feed(h);
        shadow_col += k;
    }
    void feed(int fd, const unsigned char* p, size_t n) {
        winsize ws {};
        if (ioctl(fd, TIOCGWINSZ, &ws) != 0) ws = {};
        const int w = ws.ws_col ? ws.ws_col : 80;
        const int h = ws.ws_row ? ws.ws_row : 24;
        shadow_row = std::min(shadow_row, h - 1);
        shadow_col = std::min(shadow_col, w);
        for (size_t i = 0; i < n; ++i) {
            const int b = p[i];
            switch (state) {
                case Lead: state = Plain; put_cells(2, w, h); continue;
                case Esc: state = b == '[' ? Csi : Plain; continue;
                case Csi: if (b >= 0x40 && b <= 0x7e) state = Plain; continue;
                case Plain: break;
            }
            if (b == 0x1b) state = Esc;
            else if (b == '\n') line_feed(h);
            else if (b == '\r') shadow_col = 0;
            else if (b == '\b') {
                shadow_col = std::min(shadow_col, w - 1);
                if (shadow_col > 0) --shadow_col;
            } else if (b == '\t') shadow_col = std::min((shadow_col / 8 + 1) * 8, w - 1);
            else if (b < 0x20 || b == 0x7f) {
            } else if (is_lead_byte(b)) state = Lead;
            else put_cells(1, w, h);
        }
    }
};

// ---------------------------------------------------------------------------
// Console streams
// ---------------------------------------------------------------------------
struct ConsoleStream {
    int fd;
    iconv_t cd;      // (iconv_t)-1: bytes pass unchanged
    int lead;        // lead byte held back from the previous write, or -1
    Tracker tracker;
    ConsoleStream* next;
};
// Open streams (the FILE objects do not keep their cookies visible to leak checkers).
ConsoleStream* open_streams = nullptr;

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t r = write(fd, p, n);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Converts whole characters; an unconvertible one becomes '?'.
bool convert_and_write(ConsoleStream* cs, const char* in, size_t n) {
    char out[1024];
    while (n > 0) {
        char* ip = const_cast<char*>(in);
        size_t il = n;
        char* op = out;
        size_t ol = sizeof out;
        size_t r = iconv(cs->cd, &ip, &il, &op, &ol);
        int err = r == static_cast<size_t>(-1) ? errno : 0;
        if (!write_all(cs->fd, out, static_cast<size_t>(op - out))) return false;
        in = ip;
        n = il;
        if (err == EILSEQ || err == EINVAL) {
            if (!write_all(cs->fd, "?", 1)) return false;
            size_t skip = n >= 2 && is_lead_byte(static_cast<unsigned char>(in[0])) &&
                                  is_trail_byte(static_cast<unsigned char>(in[1]))
                              ? 2
                              : 1;
            in += skip;
            n -= skip;
            iconv(cs->cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

ssize_t console_stream_write(void* cookie, const char* buf, size_t size) {
    auto* cs = static_cast<ConsoleStream*>(cookie);
    cs->tracker.feed(cs->fd, reinterpret_cast<const unsigned char*>(buf), size);
    if (cs->cd == reinterpret_cast<iconv_t>(-1)) return write_all(cs->fd, buf, size) ? static_cast<ssize_t>(size) : -1;
    const char* p = buf;
    size_t n = size;
    if (cs->lead >= 0 && n > 0) {
        const char pair[2] = {static_cast<char>(cs->lead), p[0]};
        cs->lead = -1;
        if (!convert_and_write(cs, pair, 2)) return -1;
        ++p;
        --n;
    }
    size_t i = 0;
    while (i < n) {
        if (!is_lead_byte(static_cast<unsigned char>(p[i]))) ++i;
        else if (i + 1 < n) i += 2;
        else break;
    }
    if (i < n) {
        cs->lead = static_cast<unsigned char>(p[i]);
        n = i;
    }
    if (!convert_and_write(cs, p, n)) return -1;
    return static_cast<ssize_t>(size);
}

int console_stream_close(void* cookie) {
    auto* cs = static_cast<ConsoleStream*>(cookie);
    if (cs->cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cs->cd);
    for (ConsoleStream** p = &open_streams; *p; p = &(*p)->next)
        if (*p == cs) {
            *p = cs->next;
            break;
        }
    delete cs;
    return 0;
}

bool is_ascii_codeset(const char* codeset) {
    return codeset == nullptr || *codeset == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
           std::strcmp(codeset, "ASCII") == 0 || std::strcmp(codeset, "US-ASCII") == 0;
}

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------
constexpr int ESC_WAIT_MS = 50;
iconv_t key_cd = reinterpret_cast<iconv_t>(-1);
int unread_byte = -1;                 // a raw byte read ahead and given back
unsigned char key_queue[8];           // CP932 bytes still to be delivered
int key_queue_len = 0;

void queue_key(unsigned char b) {
    if (key_queue_len < static_cast<int>(sizeof key_queue)) key_queue[key_queue_len++] = b;
}

int pop_key() {
    int k = key_queue[0];
    --key_queue_len;
    std::memmove(key_queue, key_queue + 1, static_cast<size_t>(key_queue_len));
    return k;
}

// One raw byte; -1 when none comes within timeout_ms (a negative timeout waits).
int read_byte(int timeout_ms) {
    if (unread_byte >= 0) {
        int b = unread_byte;
        unread_byte = -1;
        return b;
    }
    if (timeout_ms >= 0) {
        pollfd p {console_in, POLLIN, 0};
        int r;
        do r = poll(&p, 1, timeout_ms);
        while (r < 0 && errno == EINTR);
        if (r <= 0) return -1;
    }
    for (;;) {
        unsigned char b;
        ssize_t r = read(console_in, &b, 1);
        if (r == 1) return b;
        if (r < 0 && errno == EINTR) continue;
        console_fail("read_key(): read() error - %d\n", r == 0 ? EIO : errno);
    }
}

int csi_key(int final_byte, int param) {
    switch (final_byte) {
        case 'A': return KEY_UP;
        case 'B': return KEY_DOWN;
        case 'C': return KEY_RIGHT;
        case 'D': return KEY_LEFT;
        case 'H': return KEY_HOME;
        case 'F': return KEY_END;
        case 'P': case 'Q': case 'R': case 'S': return KEY_F1 + (final_byte - 'P');
        case '~': break;
        default: return -1;
    }
    switch (param) {
        case 1: case 7: return KEY_HOME;
        case 2: return KEY_INS;
        case 3: return KEY_DEL;
        case 4: case 8: return KEY_END;
        case 5: return KEY_PGUP;
        case 6: return KEY_PGDN;
        case 11: case 12: case 13: case 14: case 15: return KEY_F1 + (param - 11);
        case 17: case 18: case 19: case 20: case 21: return KEY_F1 + 5 + (param - 17);
        default: return -1;
    }
}

// After ESC: the key of an escape sequence, 27, or -1 for a sequence we do not know.
int read_escape() {
    int c = read_byte(ESC_WAIT_MS);
    if (c < 0) return 27;
    if (c == 'O') {
        int f = read_byte(ESC_WAIT_MS);
        if (f < 0) {
            unread_byte = c;
            return 27;
        }
        return csi_key(f, 0);
    }
    if (c != '[') {  // ESC, then another key
        unread_byte = c;
        return 27;
    }
    int b = read_byte(ESC_WAIT_MS);
    if (b < 0) {
        unread_byte = c;
        return 27;
    }
    if (b == '[') {  // Linux console F1-F5
        int f = read_byte(ESC_WAIT_MS);
        return f >= 'A' && f <= 'E' ? KEY_F1 + (f - 'A') : -1;
    }
    int param = 0;
    bool first = true;
    for (;;) {
        if (b >= '0' && b <= '9') {
            if (first && param < 1000) param = param * 10 + (b - '0');
        } else if (b == ';') {
            first = false;
        } else if (b >= 0x40 && b <= 0x7e) {
            return csi_key(b, param);
        } else if (b < 0x20 || b > 0x7e) {
            return -1;
        }
        b = read_byte(ESC_WAIT_MS);
        if (b < 0) return -1;
    }
}

// A typed character of the key codeset starting with byte b, as CP932 bytes:
// the first is returned, the second queued; -1 when it has no CP932 form.
int convert_typed(int b) {
    char in[8];
    int n = 0;
    in[n++] = static_cast<char>(b);
    for (;;) {
        char out[8];
        char* ip = in;
        size_t il = static_cast<size_t>(n);
        char* op = out;
        size_t ol = sizeof out;
        iconv(key_cd, nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(key_cd, &ip, &il, &op, &ol);
        if (r != static_cast<size_t>(-1) && il == 0) {
            if (op == out) return -1;
            for (char* q = out + 1; q < op; ++q) queue_key(static_cast<unsigned char>(*q));
            return static_cast<unsigned char>(out[0]);
        }
        if (r == static_cast<size_t>(-1) && errno == EINVAL && n < static_cast<int>(sizeof in)) {
            int c = read_byte(ESC_WAIT_MS);
            if (c < 0) return -1;
            in[n++] = static_cast<char>(c);
            continue;
        }
        return -1;
    }
}

void echo_bytes(const char* p, size_t n) {
    std::fwrite(p, 1, n, stderr);
    std::fflush(stderr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Terminal mode
// ---------------------------------------------------------------------------
void init_console_win32() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1) console_fail("init_console_win32(): GetStdHandle() error - %d\n", errno);
    console_in = 0;
    console_out = 1;
    console_err = 2;
    termios mode;
    if (tcgetattr(console_in, &mode) != 0) {
        const int err = errno;
        std::fprintf(stderr, "init_console_win32(): GetConsoleMode() error - %d\n", err);
        // In plain ASCII, readable whatever the terminal's character set.
        console_fail("zorp: standard input is not a terminal; run zorp from a terminal.\n", err);
    }
    saved_mode = mode;
    mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    mode.c_cflag |= CS8;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    install_restore_handlers();
    if (tcsetattr(console_in, TCSANOW, &mode) != 0)
        console_fail("set_console_win32(): SetConsoleMode() error - %d\n", errno);
    raw_mode_set = 1;
}

// Also runs at exit: a failure ends the process at once, without exit().
void reset_console_win32() {
    if (!raw_mode_set) return;
    if (tcsetattr(console_in, TCSANOW, &saved_mode) != 0) {
        int err = errno;
        std::fprintf(stderr, "reset_console_win32(): SetConsoleMode() error - %d\n", err);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(6);
    }
}

// ---------------------------------------------------------------------------
// Screen operations
// ---------------------------------------------------------------------------
void cursor_on_win32(int out) {
    if (write_sequence(out, "\x1b[?25h", "cursor_on_win32(): GetConsoleCursorInfo() error - %d\n",
                       "cursor_on_win32(): SetConsoleCursorInfo() error - %d\n") &&
        out == console_out)
        cursor_hidden = 0;
}

// Reports under the name cursor_on_win32, like its twin.
void cursor_off_win32(int out) {
    if (write_sequence(out, "\x1b[?25l", "cursor_on_win32(): GetConsoleCursorInfo() error - %d\n",
                       "cursor_on_win32(): SetConsoleCursorInfo() error - %d\n") &&
        out == console_out)
        cursor_hidden = 1;
}

void get_cursor_position_win32(int out, int* row, int* column) {
    ScreenInfo s;
    screen_info(out, &s, "get_cursor_position_win32(): GetConsoleScreenBufferInfo() error - %d\n");
    *row = s.row + 1;
    *column = s.column + 1;
}

void locate_win32(int out, int row, int column) {
    const char* text = "locate_win32(): SetConsoleScreenBufferInfo() error - %d\n";
    ScreenInfo s;
    bool tty = screen_info(out, &s, text);
    int r = std::clamp(row - 1, 0, s.height - 1);
    int c = std::clamp(column - 1, 0, s.width - 1);
    Emitter e {out, tty, text};
    e.put("\x1b[%d;%dH", r + 1, c + 1);
    e.flush();
    shadow_row = r;
    shadow_col = c;
}

void carriage_return_win32(int out) {
    ScreenInfo s;
    bool tty = screen_info(out, &s, "carriage_return_win32(): GetConsoleScreenBufferInfo() error - %d\n");
    Emitter e {out, tty, "carriage_return_win32(): SetConsoleScreenBufferInfo() error - %d\n"};
    e.put("\r");
    e.flush();
    shadow_col = 0;
}

void erase_eof_win32(int out) {
    blank(out, BlankOp::ToEndOfRow, "erase_eof_win32");
}

void clear_line_win32(int out) {
    blank(out, BlankOp::Row, "clear_line_win32");
}

void erase_eos_win32(int out) {
    blank(out, BlankOp::WindowDown, "erase_eos_win32");
}

void erase_csb_win32(int out) {
    blank(out, BlankOp::ToEndOfBuffer, "erase_csb_win32");
}

int console_columns(int fd) {
    int w, h;
    window_size(fd, &w, &h, "console_columns(): GetConsoleScreenBufferInfo() error - %d\n");
    return w;
}

int console_rows(int fd) {
    int w, h;
    window_size(fd, &w, &h, "console_rows(): GetConsoleScreenBufferInfo() error - %d\n");
    return h;
}

// Row and column terms in 16 bits, the product widened to 32.
BlankExtent blank_extent(BlankOp op, const ScreenInfo& s) {
    BlankExtent x {};
    x.start_row = s.row;
    x.cursor_row = s.row;
    switch (op) {
        case BlankOp::ToEndOfRow:
            x.start_column = s.column;
            x.count = static_cast<short>(s.width - s.column);
            x.cursor_column = s.column;
            break;
        case BlankOp::Row:
            x.count = s.width;
            break;
        case BlankOp::WindowDown: {
            short h = static_cast<short>(s.window_bottom - s.window_top + 1);
            short rows = static_cast<short>(s.row + h) < s.height ? h : static_cast<short>(s.height - s.row);
            x.count = static_cast<int>(s.width) * rows;
            break;
        }
        case BlankOp::ToEndOfBuffer:
            x.count = static_cast<int>(s.width) * static_cast<short>(s.height - s.row);
            break;
    }
    return x;
}

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------
int key_waiting() {
    if (key_queue_len > 0 || unread_byte >= 0) return 1;
    pollfd p {console_in, POLLIN, 0};
    int r;
    do r = poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    // Only bytes to read count: a hung-up or closed input has no key.
    return r > 0 && (p.revents & POLLIN) && !(p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? 1 : 0;
}

int terminal_key_waiting() { return raw_mode_set && key_waiting(); }

int read_key() {
    if (key_queue_len > 0) return pop_key();
    for (;;) {
        int b = read_byte(-1);
        if (b == 0x1b) {
            int k = read_escape();
            if (k >= 0) return k;
            continue;
        }
        if (b == 0x7f) return 8;
        if (b < 0x80 || key_cd == reinterpret_cast<iconv_t>(-1)) return b;
        int k = convert_typed(b);
        if (k >= 0) return k;
    }
}

int read_key_echo() {
    int k = read_key();
    if (k >= 0x20 && k < 0x100) {
        char text[2] = {static_cast<char>(k), 0};
        size_t n = 1;
        if (is_lead_byte(k) && key_queue_len > 0) text[n++] = static_cast<char>(key_queue[0]);
        echo_bytes(text, n);
    }
    return k;
}

int read_line_echo(char* buf, int size) {
    if (size <= 0) return 0;
    int len = 0;
    for (;;) {
        int k = read_key();
        if (k == '\r' || k == '\n') break;
        if (k == 8) {
            if (len == 0) continue;
            int start = 0, last = 0;
            while (start < len) {
                last = start;
                start += is_lead_byte(static_cast<unsigned char>(buf[start])) ? 2 : 1;
            }
            for (int i = last; i < len; ++i) echo_bytes("\b \b", 3);
            len = last;
            continue;
        }
        if (k < 0x20 || k >= 0x100) continue;
        char ch[2] = {static_cast<char>(k), 0};
        int n = 1;
        if (is_lead_byte(k)) ch[n++] = static_cast<char>(read_key());
        if (len + n >= size) continue;
        std::memcpy(buf + len, ch, static_cast<size_t>(n));
        len += n;
        echo_bytes(ch, static_cast<size_t>(n));
    }
    buf[len] = 0;
    echo_bytes("\n", 1);
    return len;
}

// ---------------------------------------------------------------------------
// Text conversion
// ---------------------------------------------------------------------------
FILE* open_console_stream(int fd, const char* codeset) {
    auto* cs = new ConsoleStream {fd, reinterpret_cast<iconv_t>(-1), -1, {}, open_streams};
    open_streams = cs;
    if (!is_ascii_codeset(codeset)) cs->cd = iconv_open(codeset, "CP932");
    cookie_io_functions_t io {};
    io.write = console_stream_write;
    io.close = console_stream_close;
    FILE* f = fopencookie(cs, "w", io);
    if (f == nullptr) {
        console_stream_close(cs);
        return nullptr;
    }
    setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

void set_key_codeset(const char* codeset) {
    if (key_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(key_cd);
    key_cd = is_ascii_codeset(codeset) ? reinterpret_cast<iconv_t>(-1) : iconv_open("CP932", codeset);
}

// The console's character set: ZORP_CHARSET when set (a CP932 name there
// keeps the program's own bytes), else the locale's codeset, and UTF-8 where
// the locale names none beyond ASCII (LANG=C, no locale at all). The locale
// is consulted only for that; the program itself keeps the C locale so that
// its byte tests see CP932 text the same way everywhere.
const char* console_codeset(char* codeset, size_t size) {
    if (const char* forced = std::getenv("ZORP_CHARSET"); forced != nullptr && *forced != '\0') {
        std::snprintf(codeset, size, "%s", forced);
        for (const char* own : {"CP932", "SJIS", "SHIFT_JIS", "SHIFT-JIS", "WINDOWS-31J", "MS932"})
            if (strcasecmp(codeset, own) == 0) return nullptr;
        return codeset;
    }
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        std::snprintf(codeset, size, "%s", nl_langinfo(CODESET));
        std::setlocale(LC_CTYPE, "C");
    }
    if (is_ascii_codeset(codeset)) std::snprintf(codeset, size, "UTF-8");
    return codeset;
}

void init_console_text() {
    char codeset[64] = "";
    const char* cs = console_codeset(codeset, sizeof codeset);
    std::fflush(stdout);
    std::fflush(stderr);
    if (FILE* f = open_console_stream(1, cs)) stdout = f;
    if (FILE* f = open_console_stream(2, cs)) stderr = f;
    set_key_codeset(cs);
}
