// The game's entry point.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("TARVOLINE %s: the kitchen is being set up; the game itself is on its way.\n",
              TARVOLINE_VERSION);
  return 0;
}
