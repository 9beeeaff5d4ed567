// Program entry.
#include <cstdio>

#include "zorp.h"

// Unbuffers stdout before anything is printed, as setvbuf requires, then prints a banner.
int main() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    init_phase_template();
    printf("%s %s - %s\n\n", "zorp", "0.1 (dev)", "詰将棋・フェアリー詰将棋解図プログラム");
    return 0;
}
