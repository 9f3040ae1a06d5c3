// The pictures are attached to this library by qt_add_resources; the library
// itself needs one translation unit.
namespace notara::resources {
int anchor() { return 0; }
}
