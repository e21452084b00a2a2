/*
 * Hands out one controller per process, made on first use.
 */
#include "app/UpdateController.hpp"

namespace mosaro::app {

UpdateController& UpdateController::shared() {
    static UpdateController controller;
    return controller;
}

}  // namespace mosaro::app
