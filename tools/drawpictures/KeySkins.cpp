#include "Canvas.h"
namespace notara::tools {
bool drawKeySkins(const QString&) { return true; }
}
