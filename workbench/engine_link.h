#pragma once
// What the workbench takes from the engine it runs on, at its start-up. Apart
// from the Qt code: the engine's headers do not mix with Qt's keywords.

namespace os {
class FileSystem;
}

namespace workbench {

/// The current engine's file system: the one the application reads and writes through.
os::FileSystem& EngineFileSystem();

/// The application object's file system (ui::Application::FileSystem), taken from its
/// engine at its start-up; the current engine's while there is no application object.
os::FileSystem& WorkbenchFileSystem();

/// Sets the current engine's slow paths from the environment, as every host does.
void SetEngineSlowPathsFromEnvironment();

}  // namespace workbench
