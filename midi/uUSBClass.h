#pragma once
// Placeholder until the USB watcher lands.
namespace notara::midi {
class TUsbClass {
public:
    virtual ~TUsbClass() = default;
};
}
