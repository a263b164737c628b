// Whether a person types the commands.
#include "tools/common/Prompt.h"

#include <unistd.h>

#include <ostream>

namespace tavrini::tools {

Prompt::Prompt() : m_shown(isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) {}

void Prompt::Show(std::ostream& out) const {
  if (m_shown) out << "> " << std::flush;
}

}  // namespace tavrini::tools
