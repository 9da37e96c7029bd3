#pragma once

// Registers the scrolling views (scroll view, table, collection view and their cells and layouts) with the runtime.
// Needs the UIKit core classes registered first.
void qvRegisterUIKitScrollClasses();
