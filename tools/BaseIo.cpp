/*
 * Hands a path to the editor's loader or writer through the shared name fields and keeps what came
 * back.
 */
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
    // The sink lives as long as this object: failures of an earlier path would otherwise be listed
    // with this one's.
    m_sink.failures.clear();
    m_fields.BaseName = path;
    m_fields.BaseNF = QFileInfo(path).fileName();
    m_result = m_file.LoadBase();
    return m_result.end;
}

std::optional<Failure> BaseOnDisk::write(const QString& path)
{
    m_fields.BaseName = path;
    m_fields.BaseNF = QFileInfo(path).fileName();
    m_fields.ZeroInfo = m_store.informationEmpty();
    return m_file.WriteBase();
}

} // namespace qb::tool
