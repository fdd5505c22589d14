/*
 * Creates the desktop back-end, which here is always the XDG one.
 */
#include "platform/workspace_factory.h"

#include "platform/xdg/xdg_workspace.h"

namespace zaz {

std::unique_ptr<Workspace> createWorkspace()
{
    return std::make_unique<XdgWorkspace>();
}

} // namespace zaz
