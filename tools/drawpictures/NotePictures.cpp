#include "Canvas.h"
namespace notara::tools {
bool drawNotePictures(const QString&) { return true; }
}
