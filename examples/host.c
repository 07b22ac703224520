/* host: the game embedded in a program of its own, headless.
 *
 *     host SCRIPT [SEED]
 *
 * creates the game as a headless run does (the installed pack, a fresh temporary writable
 * folder, the splash first), feeds it the driver's script line by line, and writes the trace to
 * standard output: the same trace as `nursery --headless --script SCRIPT --trace -`.
 *
 * Build:  cc -std=c99 host.c $(pkg-config --cflags --libs nursery) -o host
 */
#define _POSIX_C_SOURCE 200809L
#include <nursery/nursery.h>

#include <stdio.h>
#include <stdlib.h>

/* Each trace line goes out whole, as it is made; a failed write is remembered. */
static int write_failed = 0;

static void print_line(void *user, const char *line) {
    (void)user;
    if (write_failed) return;
    if (fputs(line, stdout) == EOF || fputc('\n', stdout) == EOF || fflush(stdout) == EOF) write_failed = 1;
}

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: host SCRIPT [SEED]\n");
        return 2;
    }
    FILE *script = fopen(argv[1], "r");
    if (!script) {
        perror(argv[1]);
        return 2;
    }

    nursery_config config;
    nursery_config_init(&config);
    if (argc == 3) config.seed = (unsigned)strtoul(argv[2], NULL, 10);
    config.trace_line = print_line;

    nursery_game *game = NULL;
    if (nursery_create(&config, &game) != NURSERY_OK) {
        fprintf(stderr, "host: %s\n", nursery_last_error());
        fclose(script);
        return 2;
    }

    int code = 0;
    char *line = NULL;
    size_t capacity = 0;
    ssize_t length;
    while (!write_failed && (length = getline(&line, &capacity, script)) >= 0) {
        if (length > 0 && line[length - 1] == '\n') --length;
        const nursery_status status = nursery_script_line(game, line, (size_t)length);
        if (status == NURSERY_STOPPED) break;
        if (status != NURSERY_OK) {
            fprintf(stderr, "host: script %s\n", nursery_last_error());
            code = 2;
            break;
        }
    }
    free(line);
    fclose(script);
    nursery_destroy(game);
    if (write_failed) {
        fprintf(stderr, "host: cannot write the trace to standard output\n");
        code = 2;
    }
    return code;
}
