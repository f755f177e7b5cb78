/*
 * Maps the window size to one of two header heights and publishes it.
 */
#include "cubit/header_cubit/header_cubit.h"

namespace app {

HeaderCubit::HeaderCubit(QObject *parent)
    : Cubit(HeaderState{0}, parent)
{
    setHeaderHeight(QSizeF(0, 0));
}

double HeaderCubit::heightFor(const QSizeF &size)
{
    const bool landscape = size.width() > size.height();
    // Example: 375×812 is not landscape and 812 > 667, so 340; turned to 812×375 it is landscape,
    // so 300.
    return size.height() <= shortScreenMaxHeight || landscape ? shortHeight : tallHeight;
}

void HeaderCubit::setHeaderHeight(const QSizeF &size)
{
    emit(HeaderState{heightFor(size)});
}

} // namespace app
