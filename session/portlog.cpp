#include "session/portlog.h"

#include <string>
#include <utility>
#include <vector>

namespace session {

void recordPortState(engine::TransferLog &log, const TCommPortDriver &port, TCommPortDriver::PortState state,
                     bool &openedBefore)
{
    engine::PortEvent event = engine::PortEvent::Closed;
    switch (state) {
    case TCommPortDriver::PortState::Open:
        event = openedBefore ? engine::PortEvent::OpenedAgain : engine::PortEvent::Opened;
        openedBefore = true;
        break;
    case TCommPortDriver::PortState::OpenFailed: event = engine::PortEvent::OpenFailed; break;
    case TCommPortDriver::PortState::Lost: event = engine::PortEvent::Lost; break;
    case TCommPortDriver::PortState::Closed: break;
    }
    const TCommPortDriver::Words words = port.StateWords();
    std::vector<std::string> arguments;
    for (const QString &argument : words.arguments)
        arguments.push_back(argument.toStdString());
    log.portEvent(event, words.source, std::move(arguments));
}

}  // namespace session
