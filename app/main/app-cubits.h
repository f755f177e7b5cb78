#pragma once

namespace app {

class CubitProvider;

// Registers the application's long-lived cubits with `provider`, in start-up
// order; each is made on its first lookup. The ones made from what start-up
// loads (devices, folders, settings) and from the engine's messenger are
// registered by start-up itself.
void provideAppCubits(CubitProvider &provider);

} // namespace app
