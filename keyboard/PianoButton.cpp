#include "keyboard/PianoButton.h"
