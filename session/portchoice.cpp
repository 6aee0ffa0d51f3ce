#include "session/portchoice.h"

#include "ports/portbindings.h"

#include <QRegularExpression>

namespace session {

PortChoice choosePort(const std::optional<QString> &given, const ConfigDat::Loaded &configDat)
{
    const ports::PortBindings bindings(configDat.portMap);
    int entry = settings::kPortCount;
    if (given) {
        const QString device = given->trimmed();
        static const QRegularExpression entryName(QRegularExpression::anchoredPattern(QStringLiteral("COM([1-8])")),
                                                  QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = entryName.match(device);
        if (!match.hasMatch())
            return {device, device, 0};
        entry = match.captured(1).toInt();
    } else if (configDat.portIndex >= 0 && configDat.portIndex < settings::kPortCount) {
        entry = configDat.portIndex + 1;
    }
    return {QStringLiteral("COM%1").arg(entry), bindings.device(entry), entry};
}

}  // namespace session
