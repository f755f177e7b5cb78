/*
 * Changes process environment variables for one scope: each set or unset first records the
 * variable's prior value or its absence, and the destructor puts those records back, newest first.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace testsupport {

// Sets or unsets environment variables for one scope and restores the old
// values when it ends.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    ~ScopedEnvironment()
    {
        // Newest first, so a name changed twice ends at its oldest record: setting A to 1 and then
        // 2 saves (A, old) and (A, 1), and restoring 1 and then old leaves old.
        for (auto it = _saved.crbegin(); it != _saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }

    ScopedEnvironment &set(const char *name, const QByteArray &value)
    {
        save(name);
        qputenv(name, value);
        return *this;
    }

    ScopedEnvironment &unset(const char *name)
    {
        save(name);
        qunsetenv(name);
        return *this;
    }

private:
    void save(const char *name)
    {
        _saved.append({QByteArray(name),
                       qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt});
    }

    QList<std::pair<QByteArray, std::optional<QByteArray>>> _saved;
};

} // namespace testsupport
