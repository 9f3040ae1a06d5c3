#pragma once

#include <algorithm>
#include <vector>

namespace notara::progress {

// The middle value, the lower of the two middle ones for an even count; 0 for
// none. Takes a copy because it reorders.
inline int median(std::vector<int> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<long>((values.size() - 1) / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace notara::progress
