#include "BaseIo.h"

#include "Console.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace qb::tool {

namespace {

// Standard input copied into `copy`, at most one byte more than a base can
// hold, so that the loader reads it as it reads a file.
std::optional<Failure> copyStandardInput(QTemporaryFile& copy)
{
    QFile in;
    // By its descriptor, not its FILE: Qt on Windows reports a read after the
    // end of a piped FILE as an error, where the descriptor reads 0.
    if (!in.open(fileno(stdin), QIODevice::ReadOnly))
        return Failure::fromNumber(FailNo::DeviceIo);
    if (!copy.open())
        return Failure::fromFile(copy, copy.fileTemplate(), true);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0)
            return Failure::fromNumber(FailNo::DeviceIo);
        if (got == 0)
            break;
        total += got;
        if (total > MaxBaseFileSize)
            return Failure::overflow();
        if (copy.write(chunk.constData(), got) != got)
            return Failure::fromFile(copy, copy.fileName(), true);
    }
    if (!copy.flush())
        return Failure::fromFile(copy, copy.fileName(), true);
    return std::nullopt;
}

} // namespace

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
    QString from = path;
    // Standard input as a file the loader can read, for this load only.
    std::unique_ptr<QTemporaryFile> input;
    if (isStdStream(path)) {
        input = std::make_unique<QTemporaryFile>();
        if (const auto failure = copyStandardInput(*input)) {
            m_store.freeAll();
            m_store.clearInformation();
            m_sink.report(*failure);
            m_result = LoadResult();
            m_size = 0;
            return m_result.end;
        }
        from = input->fileName();
    }
    m_fields.BaseName = from;
    m_fields.BaseNF = QFileInfo(from).fileName();
    m_result = m_file.LoadBase();
    m_size = QFileInfo(from).size();
    return m_result.end;
}

std::optional<Failure> BaseOnDisk::write(const QString& path)
{
    m_fields.ZeroInfo = m_store.informationEmpty();
    if (isStdStream(path)) {
        QByteArray bytes;
        if (auto failure = m_file.buildFile(bytes))
            return failure;
        // A failed write is reported once, at the end of the run.
        writeOut(bytes);
        return std::nullopt;
    }
    m_fields.BaseName = path;
    m_fields.BaseNF = QFileInfo(path).fileName();
    return m_file.WriteBase();
}

} // namespace qb::tool
