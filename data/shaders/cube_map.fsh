precision mediump float;
uniform samplerCube Texture;
varying vec3 vDirection;
void main() { gl_FragColor = textureCube(Texture, vDirection); }
