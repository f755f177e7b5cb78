#pragma once

#include "cubit/header_cubit/header_state.h"
#include "platform/bloc/Cubit.h"

#include <QSizeF>

namespace app {

// Keeps the header height in step with the window: 300 on short or wide
// windows, 340 on tall ones.
class HeaderCubit final : public platform::bloc::Cubit<HeaderState>
{
public:
    static constexpr double shortHeight = 300;
    static constexpr double tallHeight = 340;
    // Windows up to this height count as short.
    static constexpr double shortScreenMaxHeight = 667;

    // Starts at height 0 and measures an empty size at once, so the first
    // height anyone sees is 300.
    explicit HeaderCubit(QObject *parent = nullptr);

    // Emits the height for a window of `size` logical pixels (every call emits).
    void setHeaderHeight(const QSizeF &size);

    static double heightFor(const QSizeF &size);
};

} // namespace app
