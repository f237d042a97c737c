// Lighthouse and its desktop preset, from the page driver's own npm packages, for the page
// tests' audits and the page's figures.
export { default as lighthouse } from 'lighthouse';
export { default as desktopConfig } from 'lighthouse/core/config/desktop-config.js';
