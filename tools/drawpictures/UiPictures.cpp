#include "Canvas.h"
namespace notara::tools {
bool drawUiPictures(const QString&) { return true; }
}
