#include "keyboard/PianoKey.h"
