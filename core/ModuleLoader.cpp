#include "core/ModuleLoader.h"

#include <QFileInfo>
#include <QLibrary>

namespace notara {

QFunctionPointer loadModuleEntry(const QStringList& folders, const QString& file, const char* entry, QString* error)
{
    QString path = file;
    for (const QString& folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + file;
        if (!folder.isEmpty() && QFileInfo::exists(candidate)) {
            path = candidate;
            break;
        }
    }
    QLibrary module(path);
    // Never unloaded: the libraries under a module may keep threads of their
    // own until the process ends.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    if (!module.load()) {
        *error = module.errorString();
        return nullptr;
    }
    if (QFunctionPointer function = module.resolve(entry))
        return function;
    *error = QStringLiteral("%1 has no entry point").arg(file);
    return nullptr;
}

} // namespace notara
