#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace host {

// Why the device store could not be read. A missing `devices` table is not an
// error: it is a store that holds no device yet.
struct DeviceStoreError
{
    enum class Kind {
        NoContainer,     // the platform reports no application-group container
        CreateDirectory, // the ".database" folder could not be created
        Open,            // SQLite could not open the file
        Read,            // a query failed: busy past the time-out, corrupt file, ...
    };

    Kind kind = Kind::Read;
    int sqliteCode = 0; // SQLite's result code; 0 when the failure is not SQLite's
    QString reason;

    bool operator==(const DeviceStoreError &) const = default;
};

// A value read from the device store, or the reason it could not be read.
template <typename T> class DeviceStoreResult
{
public:
    DeviceStoreResult(T value)
        : _result(std::in_place_index<0>, std::move(value))
    {
    }
    DeviceStoreResult(DeviceStoreError error)
        : _result(std::in_place_index<1>, std::move(error))
    {
    }

    bool hasValue() const noexcept { return _result.index() == 0; }
    explicit operator bool() const noexcept { return hasValue(); }

    // Only when hasValue().
    T &value() & { return std::get<0>(_result); }
    const T &value() const & { return std::get<0>(_result); }
    T &&value() && { return std::get<0>(std::move(_result)); }

    // Only when !hasValue().
    const DeviceStoreError &error() const { return std::get<1>(_result); }

private:
    std::variant<T, DeviceStoreError> _result;
};

} // namespace host
