#pragma once

namespace qb {

// Installs Qt's own Russian texts (command-line help, standard buttons and
// dialogs) into the running application, so both programs speak one language.
// Call right after the application object exists, before any parser or window
// is built. Returns false when the translation is not installed on the system.
bool installQtTranslation();

} // namespace qb
