#include "BaseIo.h"

#include <QFileInfo>

namespace qb::tool {

QuestionStore& processStore()
{
    static QuestionStore* const store = new QuestionStore;
    return *store;
}

BaseOnDisk::BaseOnDisk() : m_own(std::make_unique<QuestionStore>()), m_store(*m_own) {}

BaseOnDisk::BaseOnDisk(QuestionStore& store) : m_store(store) {}

Loaded BaseOnDisk::load(const QString& path)
{
    m_sink.failures.clear();
    m_fields.BaseName = path;
    m_fields.BaseNF = QFileInfo(path).fileName();
    m_fields.NumSelQuest = 0;
    m_file.LoadBase();
    m_held = 0;
    for (int n = 1; n <= MaxQuest; ++n)
        m_held += m_store.isReady(n) ? 1 : 0;
    if (recordsWhole())
        return m_sink.failures.isEmpty() ? Loaded::Whole : Loaded::Partly; // an information field
    // A decoding failure keeps what came before it decoded and flagged; a
    // failure while reading flags nothing.
    const bool decoding =
        !m_sink.failures.isEmpty() && m_sink.failures.constLast().number == FailNo::Overflow;
    return decoding && m_held > 0 ? Loaded::Partly : Loaded::Not;
}

std::optional<Failure> BaseOnDisk::write(const QString& path)
{
    m_fields.BaseName = path;
    m_fields.BaseNF = QFileInfo(path).fileName();
    m_fields.ZeroInfo = m_store.informationEmpty();
    return m_file.WriteBase();
}

} // namespace qb::tool
