// TEMPORARY: stand-ins for modules built on other branches, so that the start-up
// sequence links and runs. Deleted when those branches are merged.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "arrange.h"
#include "batch.h"
#include "cmdline.h"
#include "editor.h"
#include "piece.h"
#include "print.h"
#include "program.h"
#include "resume.h"
#include "search.h"
#include "zorp.h"

int run_phase = 0;
FILE* output_file = nullptr;
char output_file_name[288];
uint8_t brief_output = 0;
uint8_t pause_at_exit = 0;
int solution_limit = 10;
int console_notice_count = 0;

void init_pieces() {}
void build_fairy_texts() {}

int read_env_file() { return 0; }

// The first argument that does not begin with '/', or names an existing file,
// is the problem file.
FILE* parse_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        struct stat st;
        if (argv[i][0] == '/' && stat(argv[i], &st) != 0) continue;
        FILE* in = std::fopen(argv[i], "rb");
        if (in == nullptr) {
            std::fprintf(stderr, "%s: 入力ファイル %s オープンエラー...\n\n", PROGRAM_NAME, argv[i]);
            exit_program(1);
        }
        run_phase = 0;
        return in;
    }
    run_phase = 9;
    return nullptr;
}

int read_problem(FILE*) { report_unbuilt("問題の解図"); }
void print_header(FILE*, int) {}
void run_search() {}
int resume_from_save_file() { report_unbuilt("待避ファイルからの再開"); }
void run_batch(FILE*) { report_unbuilt("バッチ処理"); }
void run_editor() { report_unbuilt("問題エディタ"); }
