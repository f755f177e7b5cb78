#pragma once

#include <QList>

namespace platform::intents {

enum class ResolutionResultKind {
    success,
    disambiguation,
    confirmationRequired,
    needsValue,
    notRequired,
    unsupported,
};

// The answer to "which object did the user mean?". `Derived` is the generated
// result of one object type, which offers the object forms under typed names;
// the generic forms stay hidden here.
template <typename Object, typename Derived> class ObjectResolutionResult
{
public:
    static Derived needsValue() { return make(ResolutionResultKind::needsValue, {}); }
    static Derived notRequired() { return make(ResolutionResultKind::notRequired, {}); }
    static Derived unsupported() { return make(ResolutionResultKind::unsupported, {}); }

    ResolutionResultKind kind() const { return _kind; }
    // The resolved object, the one to confirm, or the candidates to choose from;
    // empty for the other kinds.
    const QList<Object> &objects() const { return _objects; }

    bool operator==(const ObjectResolutionResult &) const = default;

protected:
    static Derived successWithResolvedObject(const Object &resolvedObject)
    {
        return make(ResolutionResultKind::success, {resolvedObject});
    }
    static Derived disambiguationWithObjectsToDisambiguate(const QList<Object> &objectsToDisambiguate)
    {
        return make(ResolutionResultKind::disambiguation, objectsToDisambiguate);
    }
    static Derived confirmationRequiredWithObjectToConfirm(const Object &objectToConfirm)
    {
        return make(ResolutionResultKind::confirmationRequired, {objectToConfirm});
    }

private:
    static Derived make(ResolutionResultKind kind, QList<Object> objects)
    {
        Derived result;
        ObjectResolutionResult &base = result;
        base._kind = kind;
        base._objects = std::move(objects);
        return result;
    }

    ResolutionResultKind _kind = ResolutionResultKind::needsValue;
    QList<Object> _objects;
};

} // namespace platform::intents
