// Anchor of the resources library: the Qt resources are linked in through it.
namespace quor { void resourcesAnchor() {} }
