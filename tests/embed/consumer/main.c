/* Plays the splash for a second without drawing and prints the library's version. */
#include <nursery/nursery.h>
#include <stdio.h>

int main(void) {
    nursery_config config;
    nursery_config_init(&config);
    config.drawing = NURSERY_DRAW_NONE;
    nursery_game *game = NULL;
    if (nursery_create(&config, &game) != NURSERY_OK) {
        fprintf(stderr, "consumer: %s\n", nursery_last_error());
        return 1;
    }
    for (int i = 0; i < 60; ++i)
        if (nursery_frame(game) != NURSERY_OK) return 1;
    unsigned long long frames = 0;
    nursery_frames_passed(game, &frames);
    nursery_destroy(game);
    printf("nursery %s frames=%llu\n", nursery_version(), frames);
    return frames == 60 ? 0 : 1;
}
