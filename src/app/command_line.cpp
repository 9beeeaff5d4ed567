// Command line, environment file, and the closing of the output file.
#include "app/command_line.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/program.h"
#include "core/records.h"
#include "core/text.h"
#include "host/files.h"
#include "host/process.h"
#include "problem/fairy_definitions.h"
#include "problem/options.h"

int option_index = 1;
char* option_cursor = nullptr;
char* option_saved_char = nullptr;
char* option_arg = nullptr;
int option_scan_done = 0;

const char command_template[] = "R:O[ZR000.ZRO]B[ ]L:E:M:I:T[2]H:X[ ]P";

namespace {

constexpr char prog_name[] = "zorp";
constexpr char default_output_name[] = "ZR000.ZRO";
constexpr char env_file_name[] = "zorp_env.txt";
constexpr int E_SLOTS = 9;

char* scan_copy = nullptr;         // upper-cased copy of the argument being split
int scan_argument = 0;             // its index in argv
char scan_default[16];             // copy of a default value
char scan_error_letter = 0;        // letter of the faulty option
bool scan_error_missing = false;   // the faulty option lacked its value

// An argument that does not begin with '/', that names an existing file or
// directory, or that is a path through an existing top-level directory (a
// mistyped or missing file there, such as /tmp/typo.txt) is a file name and is
// never split into options.
bool is_file_argument(const char* arg) {
    if (arg[0] != '/') return true;
    struct stat st;
    if (stat(arg, &st) == 0) return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
    const char* second = std::strchr(arg + 1, '/');
    if (second == nullptr) return false;
    std::string top(arg, static_cast<size_t>(second - arg));
    return stat(top.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The template entry of letter: points at the letter, or null.
const char* find_template_letter(const char* option_template, char letter) {
    for (const char* t = option_template; *t != '\0'; ++t) {
        if (*t == '[') {
            while (*t != '\0' && *t != ']') ++t;
            if (*t == '\0') break;
            continue;
        }
        if (*t != ':' && *t == letter) return t;
    }
    return nullptr;
}

void copy_name(char* target, size_t size, const char* name) {
    if (std::strlen(name) >= size) {
        std::fprintf(stderr, "%s: ファイル名が長過ぎます... %s\n\n", prog_name, name);
        exit_program(1);
    }
    std::strcpy(target, name);
}

char* e_copies[E_SLOTS];
int e_copy_count = 0;

// Takes the file names and the /E values from the arguments as typed.
void prescan_arguments(int argc, char** argv) {
    for (int i = 0; i < e_copy_count; ++i) std::free(e_copies[i]);
    e_copy_count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (is_file_argument(arg)) {
            copy_name(input_file_name, sizeof input_file_name, arg);
            continue;
        }
        for (const char* p = arg; p != nullptr;) {
            char letter = upper(p[1]);
            const char* rest = p[1] != '\0' ? p + 2 : p + 1;
            // The values of the file-naming options run to the end of the argument.
            if (letter == 'O') {
                copy_name(output_file_name, sizeof output_file_name, *rest != '\0' ? rest : default_output_name);
                break;
            }
            if (letter == 'I') {
                copy_name(input_file_name, sizeof input_file_name, rest);
                break;
            }
            if (letter == 'R') {
                copy_name(save_file_name, sizeof save_file_name, rest);
                break;
            }
            const char* next = std::strchr(p + 1, '/');
            if (letter == 'E') {
                if (e_copy_count == E_SLOTS) exit_program(1);
                size_t n = next != nullptr ? static_cast<size_t>(next - rest) : std::strlen(rest);
                char* copy = static_cast<char*>(std::malloc(n + 1));
                if (copy == nullptr) exit_program(2);
                std::memcpy(copy, rest, n);
                copy[n] = '\0';
                e_copies[e_copy_count++] = copy;
            }
            p = next;
        }
    }
}

// Reads one line of the environment file into buffer; the rest of a longer line is skipped.
bool read_env_line(FILE* env, char* buffer, int size) {
    if (std::fgets(buffer, size, env) == nullptr) return false;
    size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n') {
        buffer[--n] = '\0';
    } else {
        int c;
        while ((c = std::fgetc(env)) != EOF && c != '\n') {
        }
    }
    if (n > 0 && buffer[n - 1] == '\r') buffer[n - 1] = '\0';
    return true;
}

// name opened with mode; when it does not open, format tells of it (with the
// program's and the file's name) and the run ends.
FILE* open_or_exit(const char* name, const char* mode, const char* format) {
    FILE* f = std::fopen(name, mode);
    if (f == nullptr) {
        std::fprintf(stderr, format, prog_name, name);
        exit_program(1);
    }
    return f;
}

// A file to read from: a directory opens but holds no text, so it is said to
// be no file.
FILE* open_text_or_exit(const char* name, const char* what, const char* format) {
    struct stat st;
    if (stat(name, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "%s: %s %s はファイルではありません...\n\n", prog_name, what, name);
        exit_program(1);
    }
    return open_or_exit(name, "r", format);
}

}  // namespace

int scan_option(char** argv, const char* option_template) {
    option_arg = nullptr;
    if (option_saved_char != nullptr) {
        *option_saved_char = '/';
        option_saved_char = nullptr;
    }
    if (argv == nullptr || option_template == nullptr || option_scan_done == -1) return -1;

    if (option_cursor == nullptr) {
        char* arg = argv[option_index];
        if (arg == nullptr) {
            option_scan_done = -1;
            return -1;
        }
        scan_argument = option_index;
        if (is_file_argument(arg)) {
            ++option_index;
            option_arg = arg;
            return '*';
        }
        std::free(scan_copy);
        size_t n = std::strlen(arg) + 1;
        scan_copy = static_cast<char*>(std::malloc(n));
        if (scan_copy == nullptr) exit_program(2);
        std::memcpy(scan_copy, arg, n);
        upcase_text(scan_copy);
        option_cursor = scan_copy;
    }

    char* text = option_cursor;
    char letter = text[1];
    const char* entry = letter != '\0' ? find_template_letter(option_template, letter) : nullptr;
    bool to_end = letter == 'O' || letter == 'R' || letter == 'I';
    char* cut = to_end ? nullptr : std::strchr(text + 1, '/');
    if (cut != nullptr) {
        *cut = '\0';
        option_saved_char = cut;
        option_cursor = cut;
    } else {
        ++option_index;
        option_cursor = nullptr;
    }

    scan_error_letter = letter;
    char* value = letter != '\0' ? text + 2 : text + 1;
    if (entry == nullptr) {
        // An unknown letter drops the rest of its argument.
        scan_error_missing = false;
        if (cut != nullptr) {
            *cut = '/';
            option_saved_char = nullptr;
            option_cursor = nullptr;
            ++option_index;
        }
        return '?';
    }
    if (entry[1] == ':') {
        scan_error_missing = true;
        if (*value == '\0') return '?';
        option_arg = value;
    } else if (entry[1] == '[') {
        if (*value == '\0') {
            const char* close = std::strchr(entry + 2, ']');
            size_t n = close != nullptr ? static_cast<size_t>(close - (entry + 2)) : 0;
            if (n >= sizeof scan_default) n = sizeof scan_default - 1;
            std::memcpy(scan_default, entry + 2, n);
            scan_default[n] = '\0';
            option_arg = scan_default;
        } else {
            option_arg = value;
        }
    } else if (*value != '\0') {
        scan_error_missing = false;
        return '?';
    }
    return letter;
}

FILE* parse_command_line(int argc, char** argv) {
    run_phase = 1;
    option_index = 1;
    option_cursor = option_saved_char = option_arg = nullptr;
    option_scan_done = 0;
    prescan_arguments(argc, argv);

    FILE* input = nullptr;
    int e_next = 0;
    for (;;) {
        int option = scan_option(argv, command_template);
        if (option == -1) break;
        switch (option) {
            case '*':
            case 'I':
                // Every spelling names the one file the arguments end on; open it once.
                if (input == nullptr)
                    input = open_text_or_exit(input_file_name, "入力ファイル", "%s: 入力ファイル %s オープンエラー...\n\n");
                break;
            case 'B':
                parse_b_option(option_arg, 0xff);
                break;
            case 'E':
                e_option_text = e_next < e_copy_count ? e_copies[e_next++] : nullptr;
                if (parse_e_option(option_arg, 0xff) != 0) exit_program(1);
                break;
            case 'H':
                parse_h_option(option_arg, 0xff);
                break;
            case 'L':
                parse_l_option(option_arg, 0xff);
                break;
            case 'M':
                parse_m_option(option_arg);
                break;
            case 'O':
                if (output_file == nullptr) {
                    output_file = open_appending(output_file_name, &output_file_made);
                    if (output_file == nullptr) {
                        std::fprintf(stderr, "%s: 出力ファイル %s オープンエラー...\n\n", prog_name, output_file_name);
                        exit_program(1);
                    }
                }
                std::strcpy(output_file_name_default, output_file_name);
                break;
            case 'P':
                pause_at_exit = pause_at_exit_default = 0xff;
                break;
            case 'R':
                // A save file that is not there is said so (the editor does not
                // open in its place).
                if (resume_file == nullptr) {
                    resume_file = open_text_or_exit(save_file_name, "待避ファイル", "%s: 待避ファイル %s オープンエラー...\n\n");
                    resume_requested = 0xff;
                }
                break;
            case 'T':
                if (parse_t_option(option_arg) != 0) exit_program(1);
                break;
            case 'X':
                if (parse_x_option(option_arg, 0xff) != 0) exit_program(1);
                break;
            default:
                if (scan_error_missing && std::strchr("ROBLEMITHXP", scan_error_letter) != nullptr)
                    std::fprintf(stderr, "%s: オプション引数なし... %s\n\n", prog_name, argv[scan_argument]);
                else
                    std::fprintf(stderr, "%s: オプション文字エラー... %s\n\n", prog_name, argv[scan_argument]);
                exit_program(1);
        }
    }
    std::free(scan_copy);
    scan_copy = nullptr;

    if (batch_mode == 0xff && input == nullptr) batch_mode = 0;
    if (resume_requested == 0xff) run_phase = 7;
    else if (input == nullptr) run_phase = 9;
    else if (batch_mode == 0xff) run_phase = 8;
    else run_phase = 0;
    return input;
}

int read_env_file() {
    FILE* env = std::fopen(env_file_name, "r");
    if (env == nullptr && program_dir[0] != '\0') {
        const std::string path = std::string(program_dir) + "/" + env_file_name;
        env = std::fopen(path.c_str(), "r");
    }
    if (env == nullptr) return 0;

    char line[128];
    while (read_env_line(env, line, sizeof line)) {
        if (starts_with(line, "[拡張フェアリー駒定義]") || starts_with(line, "[EXT_FP_DEF]")) {
            if (read_env_fairy_section(env) == -1) {
                std::fclose(env);
                return -1;
            }
            break;
        }
    }

    std::rewind(env);
    bool found = false;
    while (!found && read_env_line(env, line, sizeof line))
        found = starts_with(line, "[システム変数]") || starts_with(line, "[SYS_VAR]") ||
                starts_with(line, "[システム版数]") || starts_with(line, "[SYS_VER]");
    while (found && read_env_line(env, line, sizeof line)) {
        if (line[0] == '[') break;
        if (line[0] == '#') continue;
        if (starts_with(line, "WIN10")) {
            win10_console = 0xff;
        } else if (starts_with(line, "TRACE_PRINT_WIDTH=")) {
            const char* value = line + std::strlen("TRACE_PRINT_WIDTH=");
            if (*value == '*' || *value == '0') {
                trace_print_width = 60000;
            } else {
                // The width is a modulus: zero, negative and missing values keep the default.
                long long width = read_decimal(value, 60000);
                trace_print_width = width > 0 ? static_cast<int>(width) : 50;
            }
        }
    }
    std::fclose(env);
    return 0;
}

int close_output_file(int code) {
    if (output_file == nullptr) return code;
    if (!brief_output && code == 0) std::fputs("以上\n\n", output_file);
    // A write error stays marked on the stream: this covers every write before.
    bool failed = std::fflush(output_file) != 0 || std::ferror(output_file) != 0;
    if (std::fclose(output_file) != 0) failed = true;
    output_file = nullptr;
    // Only a file this run made is taken away again: never a device, nor a file
    // that was there before.
    if (brief_output) remove_if_made_and_empty(output_file_name, output_file_made);
    if (!failed) return code;
    std::fprintf(stderr, OUTPUT_WRITE_ERROR, PROGRAM_NAME);
    return code != 0 ? code : 2;
}
